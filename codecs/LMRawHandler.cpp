#include "LMRawHandler.h"

#include "LMImageIO.h"

#include <QBuffer>
#include <QColorSpace>
#include <QFile>
#include <QImage>
#include <QTransform>
#include <QVariant>
#include <atomic>
#include <libraw/libraw.h>

namespace {

std::atomic<LMCodecInterface::JpegDecoder> jpegDecoder = nullptr;

// libraw's orientation codes: 3 half a turn, 5 a quarter counter-clockwise, 6 clockwise.
QImage upright(const QImage &image, int flip)
{
    const int degrees = flip == 3 ? 180 : flip == 5 ? 270 : flip == 6 ? 90 : 0;
    return degrees ? image.transformed(QTransform().rotate(degrees)) : image;
}

void ignoreDataError(void *, const char *, int) {}

std::unique_ptr<LibRaw> makeLibRaw()
{
    auto raw = std::make_unique<LibRaw>(LIBRAW_OPTIONS_NONE);
    raw->set_dataerror_handler(&ignoreDataError, nullptr);
    libraw_output_params_t &params = raw->imgdata.params;
    params.use_camera_wb = 1;
    params.output_color = 1; // sRGB
    params.output_bps = 8;
    return raw;
}

struct ProcessedImageDeleter {
    void operator()(libraw_processed_image_t *image) const { LibRaw::dcraw_clear_mem(image); }
};

// The processed bitmap (8-bit, grey or RGB) as a QImage of its own.
QImage imageOf(const libraw_processed_image_t *bitmap)
{
    if (!bitmap || bitmap->type != LIBRAW_IMAGE_BITMAP || bitmap->bits != 8 || (bitmap->colors != 1 && bitmap->colors != 3))
        return {};
    const qint64 rowBytes = qint64(bitmap->width) * bitmap->colors;
    if (rowBytes * bitmap->height > qint64(bitmap->data_size))
        return {};
    QImage image(bitmap->width, bitmap->height, bitmap->colors == 1 ? QImage::Format_Grayscale8 : QImage::Format_RGB888);
    if (image.isNull())
        return {};
    for (int y = 0; y < image.height(); ++y)
        memcpy(image.scanLine(y), bitmap->data + y * rowBytes, size_t(rowBytes));
    return image;
}

} // namespace

void LMRawHandler::setJpegDecoder(LMCodecInterface::JpegDecoder decoder)
{
    jpegDecoder = decoder;
}

LMRawHandler::LMRawHandler() = default;
LMRawHandler::~LMRawHandler() = default;

bool LMRawHandler::canRead() const
{
    if (!open())
        return false;
    setFormat("lmraw");
    return true;
}

bool LMRawHandler::canRead(QIODevice *device)
{
    LMRawHandler handler;
    handler.setDevice(device);
    return handler.open();
}

bool LMRawHandler::open() const
{
    if (m_opened)
        return m_valid;
    m_opened = true;
    if (!device())
        return false;
    auto *file = qobject_cast<QFile *>(device());
    if (file && !file->fileName().isEmpty() && device()->pos() == 0)
        m_fileName = file->fileName();
    else
        m_bytes = device()->readAll();
    // Sizing leaves libraw unable to unpack: the pixels are read by a fresh instance.
    const std::unique_ptr<LibRaw> raw = opened();
    if (!raw || raw->adjust_sizes_info_only() != LIBRAW_SUCCESS)
        return false;
    const libraw_image_sizes_t &sizes = raw->imgdata.sizes;
    m_size = QSize(sizes.iwidth, sizes.iheight);
    m_flip = sizes.flip;
    m_valid = !m_size.isEmpty() && qint64(m_size.width()) * m_size.height() <= LMImageIO::kMaxPixels;
    return m_valid;
}

std::unique_ptr<LibRaw> LMRawHandler::opened() const
{
    std::unique_ptr<LibRaw> raw = makeLibRaw();
    int result = LIBRAW_UNSPECIFIED_ERROR;
    if (!m_fileName.isEmpty())
        result = raw->open_file(QFile::encodeName(m_fileName).constData());
    else if (!m_bytes.isEmpty())
        result = raw->open_buffer(m_bytes.data(), size_t(m_bytes.size()));
    return result == LIBRAW_SUCCESS ? std::move(raw) : nullptr;
}

QImage LMRawHandler::preview() const
{
    if (m_scaledSize.isEmpty())
        return {};
    const std::unique_ptr<LibRaw> raw = opened();
    if (!raw || raw->unpack_thumb() != LIBRAW_SUCCESS)
        return {};
    const libraw_thumbnail_t &thumbnail = raw->imgdata.thumbnail;
    QImage image;
    const LMCodecInterface::JpegDecoder decodeJpeg = jpegDecoder;
    if (thumbnail.tformat == LIBRAW_THUMBNAIL_JPEG && thumbnail.thumb && decodeJpeg) {
        QByteArray jpeg = QByteArray::fromRawData(thumbnail.thumb, qsizetype(thumbnail.tlength));
        QBuffer buffer(&jpeg);
        buffer.open(QIODevice::ReadOnly);
        const QSize stored = m_flip & 4 ? m_scaledSize.transposed() : m_scaledSize;
        image = decodeJpeg(&buffer, stored);
    } else if (thumbnail.tformat == LIBRAW_THUMBNAIL_BITMAP) {
        int error = 0;
        const std::unique_ptr<libraw_processed_image_t, ProcessedImageDeleter> bitmap(raw->dcraw_make_mem_thumb(&error));
        image = imageOf(bitmap.get());
    }
    image = upright(image, m_flip);
    // Large enough and of the same proportions (within a pixel of rounding at the preview's size).
    const bool fits = image.width() >= m_scaledSize.width() && image.height() >= m_scaledSize.height()
        && qAbs(qint64(image.width()) * m_size.height() - qint64(image.height()) * m_size.width())
            <= qMax(m_size.width(), m_size.height());
    return fits ? image : QImage();
}

QImage LMRawHandler::developed() const
{
    const std::unique_ptr<LibRaw> raw = opened();
    if (!raw || raw->unpack() != LIBRAW_SUCCESS || raw->dcraw_process() != LIBRAW_SUCCESS)
        return {};
    int error = 0;
    const std::unique_ptr<libraw_processed_image_t, ProcessedImageDeleter> bitmap(raw->dcraw_make_mem_image(&error));
    QImage image = imageOf(bitmap.get());
    if (image.size() != m_size)
        return {};
    image.setColorSpace(QColorSpace(QColorSpace::SRgb));
    return image;
}

bool LMRawHandler::read(QImage *image)
{
    if (!open())
        return false;
    QImage result = preview();
    if (result.isNull())
        result = developed();
    if (result.isNull())
        return false;
    *image = std::move(result);
    return true;
}

bool LMRawHandler::supportsOption(ImageOption option) const
{
    return option == Size || option == ScaledSize;
}

QVariant LMRawHandler::option(ImageOption option) const
{
    if (option == Size && open())
        return m_size;
    if (option == ScaledSize)
        return m_scaledSize;
    return {};
}

void LMRawHandler::setOption(ImageOption option, const QVariant &value)
{
    if (option == ScaledSize)
        m_scaledSize = value.toSize();
}
