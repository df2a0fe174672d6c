#include "LMAvifHandler.h"

#include "LMAvifEncoder.h"
#include "LMCicpColour.h"
#include "LMCodecSignatures.h"
#include "LMImageIO.h"

#include <QColorSpace>
#include <QIODevice>
#include <QImage>
#include <QThread>
#include <QVariant>
#include <avif/avif.h>

// libavif reads the file through this, in the ranges it asks for.
struct LMAvifHandler::DeviceIO {
    avifIO io = {};
    QIODevice *device = nullptr;
    qint64 start = 0;
    QByteArray buffer;

    static avifResult readRange(avifIO *io, uint32_t, uint64_t offset, size_t size, avifROData *out)
    {
        auto *self = static_cast<DeviceIO *>(io->data);
        const qint64 length = self->device->size() - self->start;
        if (offset > quint64(length))
            return AVIF_RESULT_IO_ERROR;
        const qint64 wanted = qMin<qint64>(qint64(qMin<quint64>(size, quint64(length))), length - qint64(offset));
        if (!self->device->seek(self->start + qint64(offset)))
            return AVIF_RESULT_IO_ERROR;
        self->buffer = self->device->read(wanted);
        if (self->buffer.size() != wanted)
            return AVIF_RESULT_IO_ERROR;
        out->data = reinterpret_cast<const uint8_t *>(self->buffer.constData());
        out->size = size_t(self->buffer.size());
        return AVIF_RESULT_OK;
    }
};

namespace {

QColorSpace colourSpaceOf(const avifImage *image)
{
    if (image->icc.size > 0)
        return QColorSpace::fromIccProfile(QByteArray(reinterpret_cast<const char *>(image->icc.data), qsizetype(image->icc.size)));
    return LMCicpColour::colourSpace(image->colorPrimaries, image->transferCharacteristics);
}

} // namespace

LMAvifHandler::LMAvifHandler() = default;

LMAvifHandler::~LMAvifHandler()
{
    if (m_decoder)
        avifDecoderDestroy(m_decoder); // the device reader is ours: m_io frees it
}

bool LMAvifHandler::canRead() const
{
    if (!device() || !canRead(device()))
        return false;
    setFormat("lmavif");
    return true;
}

bool LMAvifHandler::canRead(QIODevice *device)
{
    return device && LMCodecSignatures::avif(device->peek(LMCodecSignatures::kBytes));
}

bool LMAvifHandler::parse() const
{
    if (m_parsed)
        return m_valid;
    m_parsed = true;
    if (!device() || !canRead(device()))
        return false;
    m_io = std::make_unique<DeviceIO>();
    m_io->device = device();
    m_io->start = device()->pos();
    m_io->io.read = &DeviceIO::readRange;
    m_io->io.data = m_io.get();
    m_io->io.sizeHint = quint64(qMax<qint64>(0, device()->size() - m_io->start));
    m_io->io.persistent = AVIF_FALSE;
    m_decoder = avifDecoderCreate();
    m_decoder->maxThreads = QThread::idealThreadCount();
    m_decoder->imageSizeLimit = quint32(qMin<qint64>(LMImageIO::kMaxPixels, AVIF_DEFAULT_IMAGE_SIZE_LIMIT));
    m_decoder->ignoreExif = AVIF_TRUE;
    m_decoder->ignoreXMP = AVIF_TRUE;
    m_decoder->strictFlags = AVIF_STRICT_DISABLED;
    avifDecoderSetIO(m_decoder, &m_io->io);
    const bool parsed = avifDecoderParse(m_decoder) == AVIF_RESULT_OK;
    const avifImage *image = m_decoder->image;
    m_valid = parsed && image->width > 0 && image->height > 0
        && qint64(image->width) * image->height <= LMImageIO::kMaxPixels;
    return m_valid;
}

bool LMAvifHandler::read(QImage *image)
{
    if (!parse())
        return false;
    const QSize header(int(m_decoder->image->width), int(m_decoder->image->height));
    if (avifDecoderNextImage(m_decoder) != AVIF_RESULT_OK)
        return false;
    const avifImage *decoded = m_decoder->image;
    if (QSize(int(decoded->width), int(decoded->height)) != header)
        return false;
    const bool alpha = decoded->alphaPlane != nullptr;
    const bool deep = decoded->depth > 8;
    QImage result(int(decoded->width), int(decoded->height),
                  deep ? (alpha ? QImage::Format_RGBA64 : QImage::Format_RGBX64)
                       : (alpha ? QImage::Format_RGBA8888 : QImage::Format_RGBX8888));
    if (result.isNull())
        return false;
    avifRGBImage rgb;
    avifRGBImageSetDefaults(&rgb, decoded);
    rgb.format = AVIF_RGB_FORMAT_RGBA;
    rgb.depth = deep ? 16 : 8;
    rgb.pixels = result.bits();
    rgb.rowBytes = uint32_t(result.bytesPerLine());
    if (avifImageYUVToRGB(decoded, &rgb) != AVIF_RESULT_OK)
        return false;
    result.setColorSpace(colourSpaceOf(decoded));
    *image = std::move(result);
    return true;
}

bool LMAvifHandler::write(const QImage &image)
{
    return LMAvifEncoder::write(image, device(), {}, {});
}

bool LMAvifHandler::supportsOption(ImageOption option) const
{
    return option == Size || option == ImageTransformation;
}

QVariant LMAvifHandler::option(ImageOption option) const
{
    if (!parse())
        return {};
    const avifImage *image = m_decoder->image;
    if (option == Size)
        return QSize(int(image->width), int(image->height));
    if (option == ImageTransformation) {
        const int turns = (image->transformFlags & AVIF_TRANSFORM_IROT) ? image->irot.angle : 0;
        const int mirror = (image->transformFlags & AVIF_TRANSFORM_IMIR) ? image->imir.mode : -1;
        return int(LMCicpColour::transformation(turns, mirror));
    }
    return {};
}
