#include "LMImageIO.h"

#include <QImageReader>

namespace {


void prepare(QImageReader &reader)
{
    reader.setAutoTransform(true);
    // Qt's default limit (128 MB) refuses ordinary 50-megapixel photos; our own
    // header check below bounds the allocation instead.
    reader.setAllocationLimit(0);
}

bool transposes(QImageIOHandler::Transformations t)
{
    return t.testFlag(QImageIOHandler::TransformationRotate90);
}

} // namespace

QSize LMImageIO::pixelSize(const QString &path)
{
    QImageReader reader(path);
    prepare(reader);
    if (!reader.canRead())
        return {};
    QSize size = reader.size();
    if (!size.isValid() || qint64(size.width()) * size.height() > kMaxPixels)
        return {};
    if (transposes(reader.transformation()))
        size.transpose();
    return size;
}

QSizeF LMImageIO::nominalSize(const QString &path)
{
    const QSize pixels = pixelSize(path);
    return pixels.isValid() ? QSizeF(pixels) : QSizeF();
}

QImage LMImageIO::decode(const QString &path)
{
    if (!pixelSize(path).isValid())
        return {};
    QImageReader reader(path);
    prepare(reader);
    return reader.read();
}

QImage LMImageIO::decodeScaled(const QString &path, const QSize &bound)
{
    const QSize full = pixelSize(path);
    if (!full.isValid())
        return {};
    QImageReader reader(path);
    prepare(reader);
    QSize target = full.scaled(bound, Qt::KeepAspectRatio);
    if (target.width() >= full.width())
        target = full;
    if (transposes(reader.transformation()))
        target.transpose();
    reader.setScaledSize(target);
    return reader.read();
}

QByteArray LMImageIO::readerFormat(const QString &path)
{
    return QImageReader::imageFormat(path);
}
