#include "LMShadowBlur.h"

#include "LMParallelBands.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

namespace {

// Rows per band and columns per strip when a mask is shared out to threads.
constexpr int kBandRows = 64;
constexpr int kStripColumns = 256;

// One box pass along a row of n samples: out[i] is the mean of in[i - r .. i + r],
// samples outside counting as 0.
void boxRow(const quint8 *in, quint8 *out, int n, int r)
{
    // Fixed-point reciprocal of the box width, rounded.
    const quint32 scale = (1u << 24) / quint32(2 * r + 1);
    quint32 sum = 0;
    for (int i = 0; i < std::min(r, n); ++i)
        sum += in[i];
    for (int i = 0; i < n; ++i) {
        if (i + r < n)
            sum += in[i + r];
        out[i] = quint8((sum * scale + (1u << 23)) >> 24);
        if (i - r >= 0)
            sum -= in[i - r];
    }
}

// The boxes along each row of [y0, y1), over the part of the row the ink can reach:
// the rest is 0 and stays 0.
void blurRows(quint8 *bits, int w, int y0, int y1, qsizetype bpl, const std::array<int, 3> &boxes)
{
    const int reach = boxes[0] + boxes[1] + boxes[2];
    std::vector<quint8> scratch(static_cast<size_t>(w));
    for (int y = y0; y < y1; ++y) {
        quint8 *row = bits + y * bpl;
        int first = 0;
        while (first < w && row[first] == 0)
            ++first;
        if (first == w)
            continue;
        int last = w - 1;
        while (row[last] == 0)
            --last;
        const int from = std::max(0, first - reach);
        const int to = std::min(w, last + reach + 1);
        for (int r : boxes) {
            if (r <= 0)
                continue;
            boxRow(row + from, scratch.data(), to - from, r);
            std::memcpy(row + from, scratch.data(), size_t(to - from));
        }
    }
}

// One box pass down the w columns of h rows, row by row, with a running sum per column
// so that memory is read in order. in and out point at the first row's first column.
void boxColumns(const quint8 *in, qsizetype inBpl, quint8 *out, qsizetype outBpl, int w, int h, int r,
                std::vector<quint32> &sums)
{
    const float scale = 1.0f / float(2 * r + 1);
    sums.assign(static_cast<size_t>(w), 0u);
    for (int y = 0; y < std::min(r, h); ++y) {
        const quint8 *row = in + y * inBpl;
        for (int x = 0; x < w; ++x)
            sums[x] += row[x];
    }
    for (int y = 0; y < h; ++y) {
        if (y + r < h) {
            const quint8 *add = in + (y + r) * inBpl;
            for (int x = 0; x < w; ++x)
                sums[x] += add[x];
        }
        quint8 *dst = out + y * outBpl;
        for (int x = 0; x < w; ++x)
            dst[x] = quint8(int(float(sums[x]) * scale + 0.5f));
        if (y - r >= 0) {
            const quint8 *sub = in + (y - r) * inBpl;
            for (int x = 0; x < w; ++x)
                sums[x] -= sub[x];
        }
    }
}

// True when row y of columns [x0, x1) holds no ink.
bool emptyRow(const quint8 *bits, qsizetype bpl, int y, int x0, int x1)
{
    const quint8 *row = bits + y * bpl;
    return std::all_of(row + x0, row + x1, [](quint8 v) { return v == 0; });
}

// The boxes down columns [x0, x1), over the rows the strip's ink can reach (the rest is 0
// and stays 0), ping-ponging between the mask and a scratch of the strip's own size.
void blurColumns(quint8 *bits, int x0, int x1, int h, qsizetype bpl, const std::array<int, 3> &boxes)
{
    int first = 0;
    while (first < h && emptyRow(bits, bpl, first, x0, x1))
        ++first;
    if (first == h)
        return;
    int last = h - 1;
    while (emptyRow(bits, bpl, last, x0, x1))
        --last;
    const int reach = boxes[0] + boxes[1] + boxes[2];
    const int top = std::max(0, first - reach);
    const int rows = std::min(h, last + reach + 1) - top;
    const int w = x1 - x0;
    std::vector<quint8> scratch(static_cast<size_t>(w) * static_cast<size_t>(rows));
    std::vector<quint32> sums;
    quint8 *mask = bits + top * bpl + x0;
    bool inScratch = false;
    for (int r : boxes) {
        if (r <= 0)
            continue;
        if (inScratch)
            boxColumns(scratch.data(), w, mask, bpl, w, rows, r, sums);
        else
            boxColumns(mask, bpl, scratch.data(), w, w, rows, r, sums);
        inScratch = !inScratch;
    }
    if (inScratch) {
        for (int y = 0; y < rows; ++y)
            std::memcpy(mask + y * bpl, scratch.data() + qsizetype(y) * w, size_t(w));
    }
}

// Each byte of a premultiplied pixel times a / 255, rounded, two channels at a time.
inline quint32 byteMul(quint32 x, quint32 a)
{
    quint32 t = (x & 0xff00ff) * a;
    t = ((t + ((t >> 8) & 0xff00ff) + 0x800080) >> 8) & 0xff00ff;
    x = ((x >> 8) & 0xff00ff) * a;
    x = (x + ((x >> 8) & 0xff00ff) + 0x800080) & 0xff00ff00;
    return x | t;
}

} // namespace

LMShadowBlur::LMShadowBlur(double radiusX, double radiusY)
    : m_boxX(boxesFor(radiusX))
    , m_boxY(boxesFor(radiusY))
{
}

// Box half-widths whose three passes together match a Gaussian of sigma = radius / 2:
// widths wl and wl + 2 (odd), mixed so that the variances add up to sigma^2. Radii
// beyond kMaxRadius (a haze spread over hundreds of pixels) blur as kMaxRadius, which
// keeps the layers of a shadow within a few hundred pixels of its watermark.
LMShadowBlur::Boxes LMShadowBlur::boxesFor(double radius)
{
    const double sigma = std::isfinite(radius) ? std::clamp(radius, 0.0, kMaxRadius) / 2.0 : 0.0;
    if (sigma < 0.5)
        return {0, 0, 0};
    constexpr double n = 3.0;
    const double ideal = std::sqrt(12.0 * sigma * sigma / n + 1.0);
    int wl = int(std::floor(ideal));
    if (wl % 2 == 0)
        --wl;
    const int wu = wl + 2;
    const double w = wl;
    const double mIdeal = (12.0 * sigma * sigma - n * w * w - 4.0 * n * w - 3.0 * n) / (-4.0 * w - 4.0);
    const long m = std::lround(mIdeal);
    Boxes boxes{};
    for (int i = 0; i < 3; ++i)
        boxes[i] = ((i < m ? wl : wu) - 1) / 2;
    return boxes;
}

void LMShadowBlur::apply(QImage &mask) const
{
    if (mask.isNull() || mask.format() != QImage::Format_Alpha8)
        return;
    const int w = mask.width();
    const int h = mask.height();
    const qsizetype bpl = mask.bytesPerLine();
    quint8 *bits = mask.bits();
    const qint64 area = qint64(w) * h;
    if (reach(m_boxX) > 0) {
        const int bands = LMParallelBands::bandCount(h, kBandRows, area);
        LMParallelBands::run(bands, [&](int band) {
            blurRows(bits, w, h * band / bands, h * (band + 1) / bands, bpl, m_boxX);
        });
    }
    if (reach(m_boxY) > 0) {
        const int strips = LMParallelBands::bandCount(w, kStripColumns, area);
        LMParallelBands::run(strips, [&](int strip) {
            blurColumns(bits, w * strip / strips, w * (strip + 1) / strips, h, bpl, m_boxY);
        });
    }
}

void LMShadowBlur::paintTinted(uchar *targetBits, qsizetype targetBpl, bool opaqueTarget, const QRect &area,
                               const uchar *maskBits, qsizetype maskBpl, const QPoint &maskOrigin,
                               const QColor &color)
{
    if (area.isEmpty() || color.alpha() == 0)
        return;
    const quint32 premul = qPremultiply(color.rgba());
    const quint32 opaque = opaqueTarget ? 0xff000000u : 0u;
    // The colour scaled by each coverage, made once per call.
    std::array<quint32, 256> scaled;
    for (quint32 c = 0; c < 256; ++c)
        scaled[c] = byteMul(premul, c);
    for (int y = area.top(); y <= area.bottom(); ++y) {
        quint32 *dst = reinterpret_cast<quint32 *>(targetBits + y * targetBpl);
        const quint8 *m = maskBits + (y - maskOrigin.y()) * maskBpl - maskOrigin.x();
        for (int x = area.left(); x <= area.right(); ++x) {
            const quint32 coverage = m[x];
            if (coverage == 0)
                continue;
            // Source-over of the colour scaled by the coverage.
            const quint32 src = scaled[coverage];
            dst[x] = (src + byteMul(dst[x], 255 - (src >> 24))) | opaque;
        }
    }
}
