#include "LMAvifEncoder.h"

#include <QColorSpace>
#include <QIODevice>
#include <QThread>
#include <avif/avif.h>

namespace {

static_assert(LMAvifWriter::kWorstQuantizer == AVIF_QUANTIZER_WORST_QUALITY);

struct ImageDeleter {
    void operator()(avifImage *image) const { avifImageDestroy(image); }
};
struct EncoderDeleter {
    void operator()(avifEncoder *encoder) const { avifEncoderDestroy(encoder); }
};

const uint8_t *bytesOf(const QByteArray &data)
{
    return reinterpret_cast<const uint8_t *>(data.constData());
}

// Qt's 32-bit layouts as they are: B, G, R, A in memory on little-endian hosts; the others
// converted to one of them first.
bool toYuv(const QImage &image, avifImage *yuv)
{
    const bool alpha = image.hasAlphaChannel();
    const QImage::Format format = image.format();
    const bool direct = format == QImage::Format_RGB32 || format == QImage::Format_ARGB32
        || format == QImage::Format_ARGB32_Premultiplied;
    const QImage pixels = direct ? image : image.convertToFormat(alpha ? QImage::Format_ARGB32 : QImage::Format_RGB32);
    avifRGBImage rgb;
    avifRGBImageSetDefaults(&rgb, yuv);
    rgb.format = Q_BYTE_ORDER == Q_LITTLE_ENDIAN ? AVIF_RGB_FORMAT_BGRA : AVIF_RGB_FORMAT_ARGB;
    rgb.depth = 8;
    rgb.ignoreAlpha = !alpha;
    rgb.alphaPremultiplied = pixels.format() == QImage::Format_ARGB32_Premultiplied;
    rgb.pixels = const_cast<uint8_t *>(pixels.constBits());
    rgb.rowBytes = uint32_t(pixels.bytesPerLine());
    if (alpha && avifImageAllocatePlanes(yuv, AVIF_PLANES_A) != AVIF_RESULT_OK)
        return false;
    return avifImageRGBToYUV(yuv, &rgb) == AVIF_RESULT_OK;
}

void setColour(const QImage &image, const QByteArray &fallbackIcc, avifImage *yuv)
{
    const QByteArray icc = image.colorSpace().isValid() ? image.colorSpace().iccProfile() : fallbackIcc;
    yuv->matrixCoefficients = AVIF_MATRIX_COEFFICIENTS_BT601;
    if (!icc.isEmpty()) {
        avifImageSetProfileICC(yuv, bytesOf(icc), size_t(icc.size()));
        return;
    }
    yuv->colorPrimaries = AVIF_COLOR_PRIMARIES_BT709;
    yuv->transferCharacteristics = AVIF_TRANSFER_CHARACTERISTICS_SRGB;
}

} // namespace

bool LMAvifEncoder::write(const QImage &image, QIODevice *device, const LMEmbeddedMetadata &metadata,
                          const LMAvifWriter::Settings &settings)
{
    if (!LMAvifWriter::canWrite(image) || !device || !device->isWritable())
        return false;
    const std::unique_ptr<avifImage, ImageDeleter> yuv(
        avifImageCreate(uint32_t(image.width()), uint32_t(image.height()), 8, AVIF_PIXEL_FORMAT_YUV420));
    if (!yuv)
        return false;
    yuv->yuvRange = AVIF_RANGE_FULL;
    setColour(image, metadata.icc, yuv.get());
    if (!toYuv(image, yuv.get()))
        return false;
    if (!metadata.exif.isEmpty())
        avifImageSetMetadataExif(yuv.get(), bytesOf(metadata.exif), size_t(metadata.exif.size()));
    if (!metadata.xmp.isEmpty())
        avifImageSetMetadataXMP(yuv.get(), bytesOf(metadata.xmp), size_t(metadata.xmp.size()));
    const std::unique_ptr<avifEncoder, EncoderDeleter> encoder(avifEncoderCreate());
    if (!encoder)
        return false;
    encoder->maxThreads = QThread::idealThreadCount();
    encoder->speed = qBound(AVIF_SPEED_SLOWEST, settings.speed, AVIF_SPEED_FASTEST);
    encoder->minQuantizer = encoder->maxQuantizer = LMAvifWriter::quantizer(settings.quality);
    encoder->minQuantizerAlpha = encoder->maxQuantizerAlpha = LMAvifWriter::quantizer(settings.quality);
    encoder->autoTiling = AVIF_TRUE;
    avifRWData output = AVIF_DATA_EMPTY;
    const bool encoded = avifEncoderWrite(encoder.get(), yuv.get(), &output) == AVIF_RESULT_OK;
    const bool written = encoded && device->write(reinterpret_cast<const char *>(output.data), qint64(output.size)) == qint64(output.size);
    avifRWDataFree(&output);
    return written;
}
