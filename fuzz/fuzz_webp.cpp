// libFuzzer target for the WebP reader: the RIFF header, still images (lossy, lossless, alpha), animations and the ICC chunk.

#include "LMWebpHandler.h"

#include <QBuffer>
#include <QImage>
#include <QVariant>
#include <cstddef>
#include <cstdint>

namespace {

// Headers claiming more are read but not decoded: the library would allocate beyond the
// fuzzer's memory limit, as the reader allows for photos.
constexpr qint64 kMaxDecodedPixels = 16'000'000;

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    QByteArray bytes = QByteArray::fromRawData(reinterpret_cast<const char *>(data), qsizetype(size));
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    LMWebpHandler handler;
    handler.setDevice(&buffer);
    if (!handler.canRead())
        return 0;
    const QSize size2 = handler.option(QImageIOHandler::Size).toSize();
    (void)handler.option(QImageIOHandler::ImageTransformation);
    if (size2.isEmpty() || qint64(size2.width()) * size2.height() > kMaxDecodedPixels)
        return 0;
    QImage image;
    if (handler.read(&image) && image.size() != size2)
        __builtin_trap(); // the decoded size must be the size the header gave
    return 0;
}
