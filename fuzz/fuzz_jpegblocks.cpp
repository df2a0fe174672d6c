// libFuzzer target for rewriting JPEG coefficients: any bytes read as a JPEG's blocks,
// regions decoded and coded again with the file's own tables, the file written and read
// back. Hostile coefficients (values no Huffman table codes, odd sampling, cut scans) must
// fail cleanly.

#include "LMJpegBlockEditor.h"

#include <QBuffer>
#include <QImage>
#include <cstddef>
#include <cstdint>

namespace {

// Frames above this many pixels only slow the search; the editor's own bound is larger.
constexpr qint64 kMaxFuzzPixels = 2'000'000;

bool frameTooLarge(const QByteArray &bytes)
{
    for (qsizetype i = 0; i + 8 < bytes.size(); ++i) {
        const uchar m = uchar(bytes[i + 1]);
        if (uchar(bytes[i]) == 0xFF && m >= 0xC0 && m <= 0xCF && m != 0xC4 && m != 0xC8 && m != 0xCC) {
            const int h = (uchar(bytes[i + 5]) << 8) | uchar(bytes[i + 6]);
            const int w = (uchar(bytes[i + 7]) << 8) | uchar(bytes[i + 8]);
            if (qint64(w) * h > kMaxFuzzPixels)
                return true;
        }
    }
    return false;
}

void recode(LMJpegBlockEditor &editor, const QRect &wanted)
{
    const QRect rect = editor.mcuAligned(wanted);
    if (rect.isEmpty())
        return;
    const QImage region = editor.decodeRegion(rect);
    if (region.isNull())
        return;
    if (region.size() != rect.size())
        __builtin_trap();
    QImage changed = region.convertToFormat(QImage::Format_RGB32);
    changed.invertPixels();
    editor.replaceRegion(rect, changed, region);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    if (frameTooLarge(bytes))
        return 0;
    QBuffer input(&bytes);
    input.open(QIODevice::ReadOnly);
    LMJpegBlockEditor editor;
    if (!editor.read(&input))
        return 0;
    const QSize photo = editor.size();
    recode(editor, QRect(QPoint(), QSize(1, 1)));
    recode(editor, QRect(QPoint(photo.width() / 2, photo.height() / 2), QSize(9, 9)));
    recode(editor, QRect(QPoint(photo.width() - 1, photo.height() - 1), QSize(1, 1)));
    QBuffer output;
    output.open(QIODevice::WriteOnly);
    if (!editor.write(&output, {}))
        return 0;
    // What was written reads again, at the same size.
    QByteArray written = output.data();
    QBuffer again(&written);
    again.open(QIODevice::ReadOnly);
    LMJpegBlockEditor reread;
    if (!reread.read(&again) || reread.size() != photo)
        __builtin_trap();
    return 0;
}
