#include "LMComposer.h"

#include "LMComposeMark.h"
#include "LMImageItemDataItem.h"
#include "LMParallelBands.h"
#include "LMPhotoSnapshotData.h"
#include "LMShadowBlur.h"
#include "LMTextLayout.h"

#include <QPainter>
#include <QTextDocument>
#include <cmath>
#include <cstring>
#include <functional>
#include <vector>

namespace {

constexpr int kDotsPerMeter72 = 2835;

// Whole degrees, truncated toward zero, of an angle reduced to one turn.
int truncatedDegree(double degree)
{
    if (!std::isfinite(degree))
        return 0;
    return int(std::trunc(std::fmod(degree, 360.0)));
}

// Rows per band when one watermark's drawing is shared out to threads.
constexpr int kBandRows = 64;

using Drawer = std::function<void(QPainter &)>;

// What one watermark draws, in its own box coordinates: (0, 0) is the rectangle's
// top-left corner, u to the right, v downward, the box (0, 0, w, h). Pictures are drawn
// band by band on several threads; text is drawn in one piece on the calling thread,
// which keeps its fonts (a helper thread would build its own font engines each time).
struct MarkContent {
    QRectF bounds;
    Drawer draw;
    bool inBands = false;
};

void setUpPainter(QPainter &painter)
{
    painter.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing
                           | QPainter::SmoothPixmapTransform);
}

// The pixel rows of an image, taken once on the calling thread: helper threads wrap
// bands of them in images of their own instead of touching the shared QImage.
struct PixelRows {
    uchar *bits = nullptr;
    qsizetype bpl = 0;
    QImage::Format format = QImage::Format_Invalid;
    QRect rect;  // device rectangle the rows cover

    static PixelRows of(QImage &image, const QPoint &topLeft = QPoint())
    {
        return PixelRows{image.bits(), image.bytesPerLine(), image.format(), QRect(topLeft, image.size())};
    }

    // Device rows [y0, y1) as an image that draws in photo units (72 dpi).
    QImage band(int y0, int y1) const
    {
        QImage image(bits + (y0 - rect.y()) * bpl, rect.width(), y1 - y0, bpl, format);
        image.setDotsPerMeterX(kDotsPerMeter72);
        image.setDotsPerMeterY(kDotsPerMeter72);
        return image;
    }
};

// Calls work(y0, y1) for bands of the device rows of `region`, on a few threads when
// the region is large.
void forBands(const QRect &region, const std::function<void(int, int)> &work)
{
    if (region.isEmpty())
        return;
    const int bands = LMParallelBands::bandCount(region.height(), kBandRows,
                                                 qint64(region.width()) * region.height());
    LMParallelBands::run(bands, [&](int band) {
        work(region.y() + region.height() * band / bands, region.y() + region.height() * (band + 1) / bands);
    });
}

// Draws the content onto the device rows of `region` of `rows`, clearing them first
// when asked.
void drawInBands(const PixelRows &rows, const QRect &region, const QTransform &toDevice,
                 const MarkContent &content, bool clear)
{
    const QRect area = region & rows.rect;
    const auto paint = [&](int y0, int y1) {
        QImage band = rows.band(y0, y1);
        QPainter painter(&band);
        setUpPainter(painter);
        painter.setTransform(toDevice * QTransform::fromTranslate(-rows.rect.x(), -y0));
        content.draw(painter);
    };
    if (clear) {
        forBands(area, [&](int y0, int y1) {
            for (int y = y0; y < y1; ++y)
                std::memset(rows.bits + (y - rows.rect.y()) * rows.bpl, 0, size_t(rows.bpl));
        });
    }
    if (content.inBands)
        forBands(area, paint);
    else if (!area.isEmpty())
        paint(area.top(), area.bottom() + 1);
}

// Box coordinates to device pixels: the box's top-left on the rectangle's top-left,
// turned about the rectangle's centre in photo space, then photo space to the target.
QTransform boxToDevice(const LMComposeMark &mark, const QTransform &photoToDevice)
{
    const QRectF r = mark.waterInPhotoRect;
    const QTransform boxToPhoto(1.0, 0.0, 0.0, -1.0, r.x(), r.y() + r.height());
    return boxToPhoto * LMImageItemDataItem::rotateTranform(r, truncatedDegree(mark.photoRotDegree))
        * photoToDevice;
}

// Keeps device rectangles within a range where integer arithmetic is safe: nothing
// farther than `slack` outside the target can reach it.
QRect clampedDeviceRect(const QRectF &rect, const QRect &target, int slack)
{
    const QRectF limit = QRectF(target).adjusted(-slack, -slack, slack, slack);
    const QRectF inside = rect & limit;
    return inside.isEmpty() ? QRect() : inside.toAlignedRect();
}

// The alpha of the layer's pixels over the device rectangle `source`, 0 where the
// layer does not reach.
QImage alphaMask(const QImage &layer, const QRect &layerRect, const QRect &source)
{
    QImage mask(source.size(), QImage::Format_Alpha8);
    const PixelRows maskRows = PixelRows::of(mask, source.topLeft());
    const uchar *layerBits = layer.constBits();
    const qsizetype layerBpl = layer.bytesPerLine();
    const QRect overlap = source & layerRect;
    forBands(source, [&](int y0, int y1) {
        for (int y = y0; y < y1; ++y) {
            quint8 *to = maskRows.bits + (y - source.y()) * maskRows.bpl;
            std::memset(to, 0, size_t(source.width()));
            if (y < overlap.top() || y > overlap.bottom())
                continue;
            const QRgb *from = reinterpret_cast<const QRgb *>(layerBits + (y - layerRect.y()) * layerBpl);
            for (int x = overlap.left(); x <= overlap.right(); ++x)
                to[x - source.x()] = quint8(qAlpha(from[x - layerRect.x()]));
        }
    });
    return mask;
}

// Draws the content with its shadow: the content goes onto a layer cropped to its
// device bounds plus the blur margin; the blurred alpha of that layer, tinted and
// offset along the photo's axes, goes onto the target first, then the layer.
void drawWithShadow(QImage &target, const MarkContent &content, const QTransform &toDevice,
                    const LMShadow &shadow, const QSizeF &scale)
{
    const LMShadowBlur blur(shadow.blurRadius * scale.width(), shadow.blurRadius * scale.height());
    const QMargins margin(blur.reachX(), blur.reachY(), blur.reachX(), blur.reachY());
    const QRect T = target.rect();
    const double dx = shadow.offset.width() * scale.width();
    const double dy = -shadow.offset.height() * scale.height();
    const int slack = std::max(margin.left(), margin.top()) + 2;
    const bool shadowReaches = std::isfinite(dx) && std::isfinite(dy)
        && std::abs(dx) < T.width() + slack && std::abs(dy) < T.height() + slack;
    const QPoint offset = shadowReaches ? QPoint(int(std::lround(dx)), int(std::lround(dy))) : QPoint();
    const int reach = slack + std::abs(offset.x()) + std::abs(offset.y());

    const QRect C = clampedDeviceRect(toDevice.mapRect(content.bounds), T, reach);
    if (C.isEmpty())
        return;
    // Where the shadow can fall on the target, and the content alpha it is made of.
    const QRect S = shadowReaches ? (C.translated(offset) + margin) & T : QRect();
    const QRect source = S.isEmpty() ? QRect() : S.translated(-offset) + margin;
    const QRect layerRect = (C & T) | (source & C);
    if (layerRect.isEmpty())
        return;

    QImage layer(layerRect.size(), QImage::Format_ARGB32_Premultiplied);
    drawInBands(PixelRows::of(layer, layerRect.topLeft()), layerRect, toDevice, content, true);

    QImage mask;
    if (!S.isEmpty()) {
        mask = alphaMask(layer, layerRect, source);
        blur.apply(mask);
    }

    // Shadow, then the layer over it, band by band of the target's rows.
    const PixelRows targetRows = PixelRows::of(target);
    const bool opaqueTarget = target.format() == QImage::Format_RGB32;
    const uchar *maskBits = mask.isNull() ? nullptr : mask.constBits();
    const qsizetype maskBpl = mask.bytesPerLine();
    const uchar *layerBits = layer.constBits();
    const qsizetype layerBpl = layer.bytesPerLine();
    forBands(S | (layerRect & T), [&](int y0, int y1) {
        const QRect rows(T.x(), y0, T.width(), y1 - y0);
        if (maskBits) {
            LMShadowBlur::paintTinted(targetRows.bits, targetRows.bpl, opaqueTarget, S & rows, maskBits, maskBpl,
                                      source.topLeft() + offset, shadow.color);
        }
        const QRect over = layerRect & rows;
        if (over.isEmpty())
            return;
        const QImage layerBand(layerBits + (over.y() - layerRect.y()) * layerBpl, layerRect.width(), over.height(),
                               layerBpl, QImage::Format_ARGB32_Premultiplied);
        QImage band = targetRows.band(y0, y1);
        QPainter painter(&band);
        painter.drawImage(QPoint(layerRect.x(), over.y() - y0), layerBand);
    });
}

void drawMark(QImage &target, const MarkContent &content, const QTransform &toDevice,
              const LMShadow &shadow, const QSizeF &scale)
{
    if (shadow.color.alpha() > 0) {
        drawWithShadow(target, content, toDevice, shadow, scale);
        return;
    }
    const QRect region = clampedDeviceRect(toDevice.mapRect(content.bounds), target.rect(), 2);
    drawInBands(PixelRows::of(target), region, toDevice, content, false);
}

void composeText(QImage &target, const LMComposeMark &mark, const QTransform &photoToDevice,
                 const QSizeF &scale)
{
    const QSizeF box = mark.waterInPhotoRect.size();
    if (mark.text.isEmpty() || !(box.width() > 0.0) || !(box.height() > 0.0))
        return;
    const std::unique_ptr<QTextDocument> doc = mark.text.toDocument();
    const LMTextLayout layout(*doc, box.width(), box.height());
    if (layout.isEmpty())
        return;
    const MarkContent content{layout.inkBounds(), [&layout](QPainter &p) { layout.draw(p); }, false};
    drawMark(target, content, boxToDevice(mark, photoToDevice), mark.photoShadow, scale);
}

void composeImage(QImage &target, const LMComposeMark &mark, const QTransform &photoToDevice,
                  const QSizeF &scale)
{
    const QRectF box(QPointF(0.0, 0.0), mark.waterInPhotoRect.size());
    const double opacity = std::isfinite(mark.transparency) ? std::clamp(mark.transparency, 0.0, 1.0) : 1.0;
    if (mark.image.isNull() || !(box.width() > 0.0) || !(box.height() > 0.0) || opacity <= 0.0)
        return;
    // Premultiplied once here, so that no thread converts the picture while drawing it.
    const QImage image = mark.image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    const MarkContent content{box,
                              [&image, box, opacity](QPainter &p) {
                                  p.setOpacity(opacity);
                                  p.drawImage(box, image);
                              },
                              true};
    drawMark(target, content, boxToDevice(mark, photoToDevice), mark.photoShadow, scale);
}

} // namespace

QImage::Format LMComposer::composeFormat(const QImage &photo)
{
    return photo.hasAlphaChannel() ? QImage::Format_ARGB32_Premultiplied : QImage::Format_RGB32;
}

void LMComposer::compose(QImage &target, const LMPhotoSnapshot &snapshot, const QSizeF &scale)
{
    const std::vector<LMComposeMark> &marks = snapshot.d->marks;
    if (target.isNull() || marks.empty() || !(scale.width() > 0.0) || !(scale.height() > 0.0))
        return;
    const QImage::Format format = composeFormat(target);
    if (target.format() != format)
        target.convertTo(format);
    // Text is drawn on a 72-dpi surface; the photo's own resolution comes back after.
    const int dpmX = target.dotsPerMeterX();
    const int dpmY = target.dotsPerMeterY();
    target.setDotsPerMeterX(kDotsPerMeter72);
    target.setDotsPerMeterY(kDotsPerMeter72);

    // Photo space (y up, photo units) to the target's rows (y down, device pixels).
    const QTransform photoToDevice(scale.width(), 0.0, 0.0, -scale.height(), 0.0, target.height());
    for (const LMComposeMark &mark : marks) {
        if (mark.kind == LMComposeMark::Kind::Text)
            composeText(target, mark, photoToDevice, scale);
        else
            composeImage(target, mark, photoToDevice, scale);
    }
    target.setDotsPerMeterX(dpmX);
    target.setDotsPerMeterY(dpmY);
}
