// libFuzzer target for our JPEG decoder: libjpeg-turbo reading from a device through our
// source manager, full size and DCT-reduced.

#include "LMJpegCodec.h"

#include <QBuffer>
#include <QImage>
#include <cstddef>
#include <cstdint>

namespace {

void decodeAt(const QByteArray &bytes, const QSize &atLeast)
{
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    bool unsupported = false;
    const QImage image = LMJpegCodec::decode(&buffer, atLeast, &unsupported);
    if (!image.isNull() && unsupported)
        __builtin_trap(); // an image and "not ours to read" at once
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    // Keep each run small: a frame of more than 4 megapixels is what the 250-megapixel
    // bound already covers, and would only slow the search.
    if (size >= 9) {
        for (qsizetype i = 0; i + 8 < bytes.size(); ++i) {
            const uchar m = uchar(bytes[i + 1]);
            if (uchar(bytes[i]) == 0xFF && m >= 0xC0 && m <= 0xCF && m != 0xC4 && m != 0xC8 && m != 0xCC) {
                const int h = (uchar(bytes[i + 5]) << 8) | uchar(bytes[i + 6]);
                const int w = (uchar(bytes[i + 7]) << 8) | uchar(bytes[i + 8]);
                if (qint64(w) * h > 4'000'000)
                    return 0;
            }
        }
    }
    decodeAt(bytes, QSize());
    decodeAt(bytes, QSize(16, 16));
    return 0;
}
