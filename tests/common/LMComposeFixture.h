#pragma once

// Small photos and watermarks made in the test, shared by the compositing tests.

#include "LMImageItemDataItem.h"
#include "LMImageWatermarkItem.h"
#include "LMPhotoSnapshot.h"
#include "LMTestSupport.h"
#include "LMTextWatermarkItem.h"

#include <QFile>
#include <QFont>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>
#include <QTest>
#include <QTextCursor>
#include <QTextDocument>
#include <memory>

namespace ComposeFixture {

inline const QString kFamily = QStringLiteral("DejaVu Sans");

// A photo file in dir: a plain colour, or a soft gradient when `gradient` is set.
inline QString writePhoto(const QTemporaryDir &dir, const QString &name, const QSize &size,
                          const QColor &color = Qt::white, bool gradient = false,
                          const char *format = "PNG", int dotsPerMeter = 0)
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(color);
    if (gradient) {
        for (int y = 0; y < size.height(); ++y)
            for (int x = 0; x < size.width(); ++x)
                image.setPixel(x, y, qRgb(60 + 150 * x / size.width(), 90 + 120 * y / size.height(),
                                          (x * 7 + y * 3) % 40 + 120));
    }
    if (dotsPerMeter > 0) {
        image.setDotsPerMeterX(dotsPerMeter);
        image.setDotsPerMeterY(dotsPerMeter);
    }
    const QString path = dir.filePath(name);
    if (!image.save(path, format))
        return {};
    return path;
}

// A photo file that records no resolution: an uncompressed 24-bit TGA, top row first.
inline QString writeTgaPhoto(const QTemporaryDir &dir, const QString &name, const QSize &size,
                             const QColor &color = Qt::white)
{
    QByteArray data(18, '\0');
    data[2] = 2;  // uncompressed truecolour
    data[12] = char(size.width() & 0xff);
    data[13] = char(size.width() >> 8);
    data[14] = char(size.height() & 0xff);
    data[15] = char(size.height() >> 8);
    data[16] = 24;
    data[17] = 0x20;  // top-left origin
    const char bgr[3] = {char(color.blue()), char(color.green()), char(color.red())};
    for (qsizetype i = 0; i < qsizetype(size.width()) * size.height(); ++i)
        data.append(bgr, 3);
    QFile file(dir.filePath(name));
    if (!file.open(QIODevice::WriteOnly) || file.write(data) != data.size())
        return {};
    return file.fileName();
}

inline QImage solidPicture(const QSize &size, const QColor &color)
{
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    image.fill(color);
    return image;
}

inline LMShadow noShadow()
{
    LMShadow shadow;
    shadow.color = QColor(0, 0, 0, 0);
    return shadow;
}

inline LMShadow shadow(const QColor &color, const QSizeF &offset, double blur)
{
    LMShadow s;
    s.color = color;
    s.offset = offset;
    s.blurRadius = blur;
    return s;
}

inline std::shared_ptr<LMImageWatermarkItem> pictureMark(const QRectF &rect, const QImage &picture,
                                                         double transparency = 1.0,
                                                         const LMShadow &s = noShadow(), double degree = 0.0)
{
    auto mark = std::make_shared<LMImageWatermarkItem>();
    mark->setWaterInPhotoRect(rect);
    mark->setImage(picture);
    mark->setTransparency(transparency);
    mark->setPhotoShadow(s);
    mark->setPhotoRotDegree(degree);
    return mark;
}

// Text in one run; a colour that is not valid leaves the format without a foreground.
inline std::shared_ptr<LMTextWatermarkItem> textMark(const QRectF &rect, const QString &text,
                                                     double size = 40.0, const QColor &color = Qt::black,
                                                     const LMShadow &s = noShadow(), double degree = 0.0)
{
    auto mark = std::make_shared<LMTextWatermarkItem>();
    mark->setWaterInPhotoRect(rect);
    mark->setPhotoShadow(s);
    mark->setPhotoRotDegree(degree);
    QTextDocument *doc = mark->textStorage();
    QTextCharFormat format;
    format.setFontFamilies({kFamily});
    format.setFontPointSize(size);
    if (color.isValid())
        format.setForeground(color);
    QTextCursor cursor(doc);
    cursor.insertText(text, format);
    return mark;
}

// The colour of the photo pixel whose lower-left corner is photo point (x, y).
inline QColor photoPixel(const QImage &image, int x, int y)
{
    return image.pixelColor(x, image.height() - 1 - y);
}

// The photo-space rectangle of the pixels that differ from `background` by more than
// `tolerance` in some channel; empty when none does.
inline QRect inkInPhoto(const QImage &image, const QColor &background, int tolerance = 24)
{
    QRect ink;
    for (int row = 0; row < image.height(); ++row) {
        for (int x = 0; x < image.width(); ++x) {
            const QColor c = image.pixelColor(x, row);
            if (std::abs(c.red() - background.red()) > tolerance || std::abs(c.green() - background.green()) > tolerance
                || std::abs(c.blue() - background.blue()) > tolerance)
                ink |= QRect(x, image.height() - 1 - row, 1, 1);
        }
    }
    return ink;
}

inline bool near(const QColor &a, const QColor &b, int tolerance)
{
    return std::abs(a.red() - b.red()) <= tolerance && std::abs(a.green() - b.green()) <= tolerance
        && std::abs(a.blue() - b.blue()) <= tolerance;
}

// Pixel equality over colour (and alpha), whatever the two formats.
inline bool samePixels(const QImage &a, const QImage &b)
{
    return a.size() == b.size()
        && a.convertToFormat(QImage::Format_ARGB32) == b.convertToFormat(QImage::Format_ARGB32);
}

} // namespace ComposeFixture

// Compares two images and saves both for inspection when they differ.
#define COMPOSE_COMPARE_PIXELS(name, actual, expected)                                       \
    do {                                                                                    \
        if (!ComposeFixture::samePixels(actual, expected))                                   \
            QFAIL(qPrintable(QStringLiteral("pixels differ, saved at ")                     \
                             + LMTestSupport::saveForInspection(name, actual, expected)));  \
    } while (false)
