#include "TSShareJpegEncoder.h"

#include <QBuffer>
#include <QImageWriter>
#include <QPainter>

namespace {
const int kQualities[] = {TSShareJpegEncoder::kFirstQuality, 85, 78, 70, 60};
constexpr double kShrinkStep = 0.8;
} // namespace

TSShareJpegEncoder::Result TSShareJpegEncoder::encodeToFit(const QImage &photo, qint64 maxBytes)
{
    const QImage pixels = opaquePixels(photo);
    if (pixels.isNull())
        return {};
    for (int quality : kQualities) {
        QByteArray bytes = encode(pixels, quality);
        if (!bytes.isEmpty() && bytes.size() <= maxBytes)
            return {bytes, quality, pixels.size()};
    }
    // Each smaller size is made from the full photo, so the steps add no blur of their own.
    const int lastQuality = kQualities[std::size(kQualities) - 1];
    const int longEdge = std::max(pixels.width(), pixels.height());
    for (double scale = kShrinkStep; longEdge * scale >= kSmallestLongEdge; scale *= kShrinkStep) {
        const QSize smaller = (QSizeF(pixels.size()) * scale).toSize().expandedTo(QSize(1, 1));
        const QImage scaled = pixels.scaled(smaller, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        QByteArray bytes = encode(scaled, lastQuality);
        if (!bytes.isEmpty() && bytes.size() <= maxBytes)
            return {bytes, lastQuality, scaled.size()};
    }
    return {};
}

QByteArray TSShareJpegEncoder::encode(const QImage &pixels, int quality)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "jpeg");
    writer.setQuality(quality);
    if (!writer.write(pixels))
        return {};
    return bytes;
}

// A fresh image holding only the photo's pixels over white: none of the photo's text
// entries (which Qt would write as comments) and no transparency.
QImage TSShareJpegEncoder::opaquePixels(const QImage &photo)
{
    if (photo.isNull())
        return {};
    QImage pixels(photo.size(), QImage::Format_RGB32);
    if (pixels.isNull())
        return {};
    pixels.fill(Qt::white);
    QImage source = photo;
    source.setDevicePixelRatio(1.0);
    QPainter painter(&pixels);
    painter.drawImage(0, 0, source);
    painter.end();
    return pixels;
}
