// libFuzzer target for the encoders' metadata: the input split into the blocks of a photo's
// metadata, written with a small image as JPEG, TIFF and PNG, each file then decoded again.

#include "LMEmbeddedMetadata.h"
#include "LMImageIO.h"
#include "LMJpegCodec.h"

#include <QBuffer>
#include <QImage>
#include <QImageReader>
#include <QtEndian>
#include <cstddef>
#include <cstdint>

namespace {

// The lengths of the first five blocks, 16-bit little-endian, then the blocks one after the
// other, the last one taking what is left.
LMEmbeddedMetadata metadataOf(const QByteArray &bytes)
{
    constexpr int kBlocks = 6;
    QByteArray *blocks[kBlocks];
    LMEmbeddedMetadata metadata;
    blocks[0] = &metadata.exif;
    blocks[1] = &metadata.xmp;
    blocks[2] = &metadata.iptc;
    blocks[3] = &metadata.photoshop;
    blocks[4] = &metadata.comment;
    blocks[5] = &metadata.icc;
    qsizetype at = 2 * (kBlocks - 1);
    for (int i = 0; i < kBlocks && at < bytes.size(); ++i) {
        const qsizetype length = i + 1 < kBlocks ? qFromLittleEndian<quint16>(bytes.constData() + 2 * i) : bytes.size();
        *blocks[i] = bytes.mid(at, length);
        at += blocks[i]->size();
    }
    return metadata;
}

QImage smallImage(QImage::Format format)
{
    QImage image(9, 7, QImage::Format_ARGB32);
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            image.setPixel(x, y, qRgba(x * 28, y * 36, 90, 40 + x * 20));
    return image.convertToFormat(format);
}

void encodeAndDecode(const QImage &image, const QString &type, const LMEmbeddedMetadata &metadata)
{
    QBuffer file;
    file.open(QIODevice::WriteOnly);
    if (!LMImageIO::writeStreaming(image, &file, type, metadata))
        return;
    file.close();
    file.open(QIODevice::ReadOnly);
    const QImage decoded =
        type == QLatin1String("jpg") ? LMJpegCodec::decode(&file) : QImageReader(&file, type.toLatin1()).read();
    if (decoded.size() != image.size())
        __builtin_trap(); // a file we wrote that does not read back
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    const LMEmbeddedMetadata metadata = metadataOf(bytes);
    encodeAndDecode(smallImage(QImage::Format_RGB32), QStringLiteral("jpg"), metadata);
    static const QImage::Format kTiffFormats[] = {QImage::Format_RGB888, QImage::Format_ARGB32_Premultiplied,
                                                  QImage::Format_Grayscale8};
    const QImage::Format format = kTiffFormats[size % std::size(kTiffFormats)];
    encodeAndDecode(smallImage(format), QStringLiteral("tiff"), metadata);
    encodeAndDecode(smallImage(format == QImage::Format_RGB888 ? QImage::Format_RGB32 : format), QStringLiteral("png"),
                    metadata);
    return 0;
}
