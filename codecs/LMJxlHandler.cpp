#include "LMJxlHandler.h"

#include "LMCodecSignatures.h"
#include "LMImageIO.h"

#include <QColorSpace>
#include <QIODevice>
#include <QImage>
#include <QVariant>
#include <jxl/decode_cxx.h>
#include <jxl/thread_parallel_runner_cxx.h>

namespace {

constexpr qint64 kHeaderChunk = 4096;
// Boxes may come before the code stream: this much is read to find its header at most.
constexpr qint64 kHeaderLimit = 1 << 20;

QSize uprightSize(const JxlBasicInfo &info)
{
    const QSize stored(int(qMin<quint32>(info.xsize, 1 << 30)), int(qMin<quint32>(info.ysize, 1 << 30)));
    return info.orientation > JXL_ORIENT_ROTATE_180 ? stored.transposed() : stored;
}

bool plausible(const JxlBasicInfo &info)
{
    return info.xsize > 0 && info.ysize > 0 && qint64(info.xsize) * info.ysize <= LMImageIO::kMaxPixels;
}

QColorSpace colourSpaceOf(const JxlDecoder *decoder)
{
    size_t size = 0;
    if (JxlDecoderGetICCProfileSize(decoder, nullptr, JXL_COLOR_PROFILE_TARGET_DATA, &size) != JXL_DEC_SUCCESS || size == 0)
        return {};
    QByteArray icc(qsizetype(size), Qt::Uninitialized);
    if (JxlDecoderGetColorAsICCProfile(decoder, nullptr, JXL_COLOR_PROFILE_TARGET_DATA,
                                       reinterpret_cast<uint8_t *>(icc.data()), size) != JXL_DEC_SUCCESS)
        return {};
    return QColorSpace::fromIccProfile(icc);
}

} // namespace

bool LMJxlHandler::canRead() const
{
    if (!device() || !canRead(device()))
        return false;
    setFormat("lmjxl");
    return true;
}

bool LMJxlHandler::canRead(QIODevice *device)
{
    return device && LMCodecSignatures::jxl(device->peek(LMCodecSignatures::kBytes));
}

bool LMJxlHandler::readHeader(Header *header) const
{
    if (!device() || !canRead(device()))
        return false;
    const JxlDecoderPtr decoder = JxlDecoderMake(nullptr);
    if (JxlDecoderSubscribeEvents(decoder.get(), JXL_DEC_BASIC_INFO) != JXL_DEC_SUCCESS)
        return false;
    const qint64 start = device()->pos();
    QByteArray pending;
    qint64 fed = 0;
    JxlBasicInfo info;
    bool found = false;
    while (!found && fed < kHeaderLimit) {
        const QByteArray chunk = device()->read(kHeaderChunk);
        fed += chunk.size();
        const bool last = chunk.size() < kHeaderChunk;
        pending += chunk;
        JxlDecoderSetInput(decoder.get(), reinterpret_cast<const uint8_t *>(pending.constData()), size_t(pending.size()));
        if (last)
            JxlDecoderCloseInput(decoder.get());
        const JxlDecoderStatus status = JxlDecoderProcessInput(decoder.get());
        const size_t unused = JxlDecoderReleaseInput(decoder.get());
        pending = pending.right(qsizetype(unused));
        if (status == JXL_DEC_BASIC_INFO)
            found = JxlDecoderGetBasicInfo(decoder.get(), &info) == JXL_DEC_SUCCESS;
        else if (status != JXL_DEC_NEED_MORE_INPUT || last)
            break;
    }
    device()->seek(start);
    if (!found || !plausible(info))
        return false;
    header->size = uprightSize(info);
    header->alpha = info.alpha_bits > 0;
    header->deep = info.bits_per_sample > 8;
    return true;
}

bool LMJxlHandler::read(QImage *image)
{
    Header header;
    if (!readHeader(&header))
        return false;
    const QByteArray bytes = device()->readAll();
    const JxlDecoderPtr decoder = JxlDecoderMake(nullptr);
    const JxlThreadParallelRunnerPtr runner = JxlThreadParallelRunnerMake(nullptr, JxlThreadParallelRunnerDefaultNumWorkerThreads());
    if (JxlDecoderSubscribeEvents(decoder.get(), JXL_DEC_BASIC_INFO | JXL_DEC_COLOR_ENCODING | JXL_DEC_FULL_IMAGE) != JXL_DEC_SUCCESS
        || JxlDecoderSetParallelRunner(decoder.get(), JxlThreadParallelRunner, runner.get()) != JXL_DEC_SUCCESS)
        return false;
    JxlDecoderSetInput(decoder.get(), reinterpret_cast<const uint8_t *>(bytes.constData()), size_t(bytes.size()));
    JxlDecoderCloseInput(decoder.get());
    const QImage::Format format = header.deep ? (header.alpha ? QImage::Format_RGBA64 : QImage::Format_RGBX64)
                                              : (header.alpha ? QImage::Format_RGBA8888 : QImage::Format_RGB888);
    const JxlPixelFormat pixelFormat = {uint32_t(header.deep || header.alpha ? 4 : 3),
                                        header.deep ? JXL_TYPE_UINT16 : JXL_TYPE_UINT8, JXL_NATIVE_ENDIAN, 4};
    QImage result;
    QColorSpace space;
    for (;;) {
        const JxlDecoderStatus status = JxlDecoderProcessInput(decoder.get());
        if (status == JXL_DEC_BASIC_INFO) {
            JxlBasicInfo info;
            if (JxlDecoderGetBasicInfo(decoder.get(), &info) != JXL_DEC_SUCCESS || !plausible(info) || uprightSize(info) != header.size)
                return false;
        } else if (status == JXL_DEC_COLOR_ENCODING) {
            space = colourSpaceOf(decoder.get());
        } else if (status == JXL_DEC_NEED_IMAGE_OUT_BUFFER) {
            result = QImage(header.size, format);
            size_t needed = 0;
            if (result.isNull() || JxlDecoderImageOutBufferSize(decoder.get(), &pixelFormat, &needed) != JXL_DEC_SUCCESS
                || needed > size_t(result.sizeInBytes())
                || JxlDecoderSetImageOutBuffer(decoder.get(), &pixelFormat, result.bits(), size_t(result.sizeInBytes())) != JXL_DEC_SUCCESS)
                return false;
        } else if (status == JXL_DEC_FULL_IMAGE) {
            break; // the first frame is the image
        } else {
            return false; // an error, or the input ended before the image
        }
    }
    result.setColorSpace(space);
    *image = std::move(result);
    return true;
}

bool LMJxlHandler::supportsOption(ImageOption option) const
{
    return option == Size;
}

QVariant LMJxlHandler::option(ImageOption option) const
{
    Header header;
    if (option == Size && readHeader(&header))
        return header.size;
    return {};
}
