#include "LMWebpHandler.h"

#include "LMImageIO.h"
#include "LMWebpWriter.h"

#include <QColorSpace>
#include <QIODevice>
#include <QImage>
#include <QThread>
#include <QVariant>
#include <webp/decode.h>
#include <webp/demux.h>

namespace {

// Enough for the RIFF header, a VP8X chunk and the first bitstream's header.
constexpr qint64 kHeaderBytes = 64;

struct DemuxDeleter {
    void operator()(WebPDemuxer *demuxer) const { WebPDemuxDelete(demuxer); }
};
struct AnimDecoderDeleter {
    void operator()(WebPAnimDecoder *decoder) const { WebPAnimDecoderDelete(decoder); }
};

QColorSpace colourSpaceOf(const WebPData &data)
{
    const std::unique_ptr<WebPDemuxer, DemuxDeleter> demuxer(WebPDemux(&data));
    WebPChunkIterator chunk;
    if (!demuxer || !WebPDemuxGetChunk(demuxer.get(), "ICCP", 1, &chunk))
        return {};
    const QColorSpace space = QColorSpace::fromIccProfile(
        QByteArray(reinterpret_cast<const char *>(chunk.chunk.bytes), qsizetype(chunk.chunk.size)));
    WebPDemuxReleaseChunkIterator(&chunk);
    return space;
}

QImage firstFrame(const WebPData &data)
{
    WebPAnimDecoderOptions options;
    if (!WebPAnimDecoderOptionsInit(&options))
        return {};
    options.color_mode = MODE_RGBA;
    options.use_threads = 1;
    const std::unique_ptr<WebPAnimDecoder, AnimDecoderDeleter> decoder(WebPAnimDecoderNew(&data, &options));
    WebPAnimInfo info;
    if (!decoder || !WebPAnimDecoderGetInfo(decoder.get(), &info))
        return {};
    uint8_t *pixels = nullptr;
    int timestamp = 0;
    if (!WebPAnimDecoderGetNext(decoder.get(), &pixels, &timestamp) || !pixels)
        return {};
    QImage frame(int(info.canvas_width), int(info.canvas_height), QImage::Format_RGBA8888);
    if (frame.isNull())
        return {};
    for (int y = 0; y < frame.height(); ++y)
        memcpy(frame.scanLine(y), pixels + qint64(y) * frame.width() * 4, size_t(frame.width()) * 4);
    return frame;
}

QImage stillImage(const WebPData &data, bool alpha)
{
    WebPDecoderConfig config;
    if (!WebPInitDecoderConfig(&config) || WebPGetFeatures(data.bytes, data.size, &config.input) != VP8_STATUS_OK)
        return {};
    QImage image(config.input.width, config.input.height, alpha ? QImage::Format_RGBA8888 : QImage::Format_RGB888);
    if (image.isNull())
        return {};
    config.options.use_threads = QThread::idealThreadCount() > 1;
    config.output.colorspace = alpha ? MODE_RGBA : MODE_RGB;
    config.output.is_external_memory = 1;
    config.output.u.RGBA.rgba = image.bits();
    config.output.u.RGBA.stride = int(image.bytesPerLine());
    config.output.u.RGBA.size = size_t(image.sizeInBytes());
    const bool decoded = WebPDecode(data.bytes, data.size, &config) == VP8_STATUS_OK;
    WebPFreeDecBuffer(&config.output);
    return decoded ? image : QImage();
}

} // namespace

bool LMWebpHandler::canRead() const
{
    if (!device() || !canRead(device()))
        return false;
    setFormat("lmwebp");
    return true;
}

bool LMWebpHandler::hasSignature(const QByteArray &head)
{
    return head.size() >= 12 && head.startsWith("RIFF") && head.mid(8, 4) == "WEBP";
}

bool LMWebpHandler::canRead(QIODevice *device)
{
    return device && hasSignature(device->peek(12));
}

bool LMWebpHandler::readHeader(Header *header) const
{
    if (!device() || !canRead(device()))
        return false;
    const QByteArray head = device()->peek(kHeaderBytes);
    WebPBitstreamFeatures features;
    if (WebPGetFeatures(reinterpret_cast<const uint8_t *>(head.constData()), size_t(head.size()), &features) != VP8_STATUS_OK)
        return false;
    header->size = QSize(features.width, features.height);
    header->alpha = features.has_alpha;
    header->animated = features.has_animation;
    return !header->size.isEmpty() && qint64(features.width) * features.height <= LMImageIO::kMaxPixels;
}

bool LMWebpHandler::read(QImage *image)
{
    Header header;
    if (!readHeader(&header))
        return false;
    const QByteArray bytes = device()->readAll();
    const WebPData data = {reinterpret_cast<const uint8_t *>(bytes.constData()), size_t(bytes.size())};
    QImage result = header.animated ? firstFrame(data) : stillImage(data, header.alpha);
    if (result.isNull() || result.size() != header.size)
        return false;
    result.setColorSpace(colourSpaceOf(data));
    *image = std::move(result);
    return true;
}

bool LMWebpHandler::write(const QImage &image)
{
    return LMWebpWriter::write(image, device());
}

bool LMWebpHandler::supportsOption(ImageOption option) const
{
    return option == Size;
}

QVariant LMWebpHandler::option(ImageOption option) const
{
    Header header;
    if (option == Size && readHeader(&header))
        return header.size;
    return {};
}
