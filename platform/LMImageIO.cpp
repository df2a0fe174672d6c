#include "LMImageIO.h"

#include "LMImageFormatsPlugin.h"
#include "LMPhotoReader.h"

#include <QBuffer>
#include <QImageReader>
#include <QImageWriter>
#include <QtPlugin>
#include <mutex>

Q_IMPORT_PLUGIN(LMImageFormatsPlugin)

namespace {

constexpr int kJpegQuality = 92;

// Qt's default allocation limit (128 MB) refuses ordinary 50-megapixel photos. The
// header check against kMaxPixels bounds every allocation; Qt's limit is raised to the
// largest image that check lets through (8 bytes per pixel, 16-bit RGBA).
void raiseAllocationLimit()
{
    static std::once_flag once;
    std::call_once(once, [] {
        QImageReader::setAllocationLimit(int(LMImageIO::kMaxPixels * 8 / (1024 * 1024)) + 1);
    });
}

} // namespace

QSize LMImageIO::pixelSize(const QString &path)
{
    raiseAllocationLimit();
    return LMPhotoReader(path).pixelSize();
}

QSizeF LMImageIO::nominalSize(const QString &path)
{
    raiseAllocationLimit();
    return LMPhotoReader(path).nominalSize();
}

QImage LMImageIO::decode(const QString &path)
{
    raiseAllocationLimit();
    return LMPhotoReader(path).read();
}

QImage LMImageIO::decodeScaled(const QString &path, const QSize &bound)
{
    raiseAllocationLimit();
    return LMPhotoReader(path).read(bound);
}

QByteArray LMImageIO::readerFormat(const QString &path)
{
    return LMPhotoReader(path).format();
}

bool LMImageIO::write(const QImage &image, QIODevice *device, const QString &saveType)
{
    if (image.isNull() || !device || !device->isWritable())
        return false;
    const QString type = saveType.toLower();
    QByteArray format;
    if (type == u"jpg" || type == u"jpeg")
        format = "jpeg";
    else if (type == u"gif")
        format = "lmgif";
    else if (type == u"bmp" || type == u"png" || type == u"tiff")
        format = type.toLatin1();
    else
        return false;

    QBuffer encoded;
    encoded.open(QIODevice::WriteOnly);
    QImageWriter writer(&encoded, format);
    if (format == "jpeg")
        writer.setQuality(kJpegQuality);
    if (!writer.write(image) || encoded.data().isEmpty())
        return false;
    return device->write(encoded.data()) == encoded.data().size();
}
