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

// One box pass down columns [x0, x1), row by row, with a running sum per column so that
// memory is read in order.
void boxColumns(const quint8 *in, quint8 *out, int x0, int x1, int h, qsizetype bpl, int r)
{
    const float scale = 1.0f / float(2 * r + 1);
    const int w = x1 - x0;
    std::vector<quint32> sums(static_cast<size_t>(w), 0u);
    in += x0;
    out += x0;
    for (int y = 0; y < std::min(r, h); ++y) {
        const quint8 *row = in + y * bpl;
        for (int x = 0; x < w; ++x)
            sums[x] += row[x];
    }
    for (int y = 0; y < h; ++y) {
        if (y + r < h) {
            const quint8 *add = in + (y + r) * bpl;
            for (int x = 0; x < w; ++x)
                sums[x] += add[x];
        }
        quint8 *dst = out + y * bpl;
        for (int x = 0; x < w; ++x)
            dst[x] = quint8(int(float(sums[x]) * scale + 0.5f));
        if (y - r >= 0) {
            const quint8 *sub = in + (y - r) * bpl;
            for (int x = 0; x < w; ++x)
                sums[x] -= sub[x];
        }
    }
}

// The boxes down columns [x0, x1), ping-ponging between the mask and scratch.
void blurColumns(quint8 *bits, quint8 *scratch, int x0, int x1, int h, qsizetype bpl,
                 const std::array<int, 3> &boxes)
{
    quint8 *from = bits;
    quint8 *to = scratch;
    for (int r : boxes) {
        if (r <= 0)
            continue;
        boxColumns(from, to, x0, x1, h, bpl, r);
        std::swap(from, to);
    }
    if (from != bits) {
        for (int y = 0; y < h; ++y)
            std::memcpy(bits + y * bpl + x0, from + y * bpl + x0, size_t(x1 - x0));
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
        std::vector<quint8> scratch(static_cast<size_t>(bpl) * static_cast<size_t>(h));
        const int strips = LMParallelBands::bandCount(w, kStripColumns, area);
        LMParallelBands::run(strips, [&](int strip) {
            blurColumns(bits, scratch.data(), w * strip / strips, w * (strip + 1) / strips, h, bpl, m_boxY);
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
    for (int y = area.top(); y <= area.bottom(); ++y) {
        quint32 *dst = reinterpret_cast<quint32 *>(targetBits + y * targetBpl);
        const quint8 *m = maskBits + (y - maskOrigin.y()) * maskBpl - maskOrigin.x();
        for (int x = area.left(); x <= area.right(); ++x) {
            const quint32 coverage = m[x];
            if (coverage == 0)
                continue;
            // Source-over of the colour scaled by the coverage.
            const quint32 src = byteMul(premul, coverage);
            dst[x] = (src + byteMul(dst[x], 255 - (src >> 24))) | opaque;
        }
    }
}
