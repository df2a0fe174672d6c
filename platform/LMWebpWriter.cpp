#include "LMWebpWriter.h"

#include <QColorSpace>
#include <QIODevice>
#include <QThread>
#include <webp/encode.h>
#include <webp/mux.h>

namespace {

struct PictureFree {
    void operator()(WebPPicture *picture) const { WebPPictureFree(picture); }
};
struct MuxDeleter {
    void operator()(WebPMux *mux) const { WebPMuxDelete(mux); }
};

// 32-bit in the byte order libwebp imports (B, G, R, A in memory on little-endian hosts).
QImage importable(const QImage &image)
{
    const bool alpha = image.hasAlphaChannel();
    const QImage::Format format = alpha ? QImage::Format_ARGB32 : QImage::Format_RGB32;
    return image.format() == format ? image : image.convertToFormat(format);
}

bool importPixels(const QImage &image, WebPPicture *picture)
{
    const QImage pixels = importable(image);
    const auto *bits = pixels.constBits();
    const int stride = int(pixels.bytesPerLine());
    if constexpr (Q_BYTE_ORDER == Q_LITTLE_ENDIAN)
        return pixels.hasAlphaChannel() ? WebPPictureImportBGRA(picture, bits, stride) : WebPPictureImportBGRX(picture, bits, stride);
    const QImage rgba = pixels.convertToFormat(pixels.hasAlphaChannel() ? QImage::Format_RGBA8888 : QImage::Format_RGBX8888);
    return rgba.hasAlphaChannel() ? WebPPictureImportRGBA(picture, rgba.constBits(), int(rgba.bytesPerLine()))
                                  : WebPPictureImportRGBX(picture, rgba.constBits(), int(rgba.bytesPerLine()));
}

bool setChunk(WebPMux *mux, const char *fourcc, const QByteArray &payload)
{
    if (payload.isEmpty())
        return true;
    const WebPData data = {reinterpret_cast<const uint8_t *>(payload.constData()), size_t(payload.size())};
    return WebPMuxSetChunk(mux, fourcc, &data, 1) == WEBP_MUX_OK;
}

// The encoded bitstream with the metadata chunks added; the bitstream as it is without any.
bool withMetadata(const WebPMemoryWriter &encoded, const QByteArray &icc, const LMEmbeddedMetadata &metadata, QByteArray *file)
{
    if (icc.isEmpty() && metadata.exif.isEmpty() && metadata.xmp.isEmpty()) {
        *file = QByteArray(reinterpret_cast<const char *>(encoded.mem), qsizetype(encoded.size));
        return true;
    }
    const WebPData image = {encoded.mem, encoded.size};
    const std::unique_ptr<WebPMux, MuxDeleter> mux(WebPMuxCreate(&image, 0));
    if (!mux || !setChunk(mux.get(), "ICCP", icc) || !setChunk(mux.get(), "EXIF", metadata.exif)
        || !setChunk(mux.get(), "XMP ", metadata.xmp))
        return false;
    WebPData assembled = {nullptr, 0};
    if (WebPMuxAssemble(mux.get(), &assembled) != WEBP_MUX_OK)
        return false;
    *file = QByteArray(reinterpret_cast<const char *>(assembled.bytes), qsizetype(assembled.size));
    WebPDataClear(&assembled);
    return true;
}

} // namespace

bool LMWebpWriter::canWrite(const QImage &image)
{
    return !image.isNull() && image.width() <= WEBP_MAX_DIMENSION && image.height() <= WEBP_MAX_DIMENSION;
}

bool LMWebpWriter::write(const QImage &image, QIODevice *device, const LMEmbeddedMetadata &metadata, const Settings &settings)
{
    if (!canWrite(image) || !device || !device->isWritable())
        return false;
    WebPConfig config;
    if (!WebPConfigInit(&config))
        return false;
    config.lossless = settings.lossless; // at libwebp's default effort
    if (!settings.lossless)
        config.quality = float(settings.quality);
    config.thread_level = QThread::idealThreadCount() > 1;
    WebPPicture picture;
    if (!WebPPictureInit(&picture))
        return false;
    const std::unique_ptr<WebPPicture, PictureFree> owned(&picture);
    picture.width = image.width();
    picture.height = image.height();
    picture.use_argb = settings.lossless;
    if (!importPixels(image, &picture))
        return false;
    WebPMemoryWriter encoded;
    WebPMemoryWriterInit(&encoded);
    picture.writer = WebPMemoryWrite;
    picture.custom_ptr = &encoded;
    const bool ok = WebPEncode(&config, &picture);
    const QByteArray icc = image.colorSpace().isValid() ? image.colorSpace().iccProfile() : metadata.icc;
    QByteArray file;
    const bool assembled = ok && withMetadata(encoded, icc, metadata, &file);
    WebPMemoryWriterClear(&encoded);
    return assembled && device->write(file) == file.size();
}

bool LMWebpWriter::write(const QImage &image, QIODevice *device, const LMEmbeddedMetadata &metadata)
{
    return write(image, device, metadata, Settings());
}
