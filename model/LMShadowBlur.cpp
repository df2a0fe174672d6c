#include "LMShadowBlur.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

// One box pass over n samples spaced stride apart: out[i] is the mean of
// in[i - r .. i + r], samples outside counting as 0.
void boxPass(const quint8 *in, quint8 *out, int n, int stride, int r)
{
    const int width = 2 * r + 1;
    // Fixed-point reciprocal of the box width, rounded.
    const quint32 scale = (1u << 24) / quint32(width);
    quint32 sum = 0;
    for (int i = 0; i < std::min(r, n); ++i)
        sum += in[i * stride];
    for (int i = 0; i < n; ++i) {
        if (i + r < n)
            sum += in[(i + r) * stride];
        out[i * stride] = quint8((sum * scale + (1u << 23)) >> 24);
        if (i - r >= 0)
            sum -= in[(i - r) * stride];
    }
}

// Runs the boxes along rows (horizontal) of a w x h mask with the given bytes per line.
void blurRows(quint8 *bits, int w, int h, qsizetype bpl, const std::array<int, 3> &boxes)
{
    std::vector<quint8> scratch(static_cast<size_t>(w));
    for (int y = 0; y < h; ++y) {
        quint8 *row = bits + y * bpl;
        for (int r : boxes) {
            if (r <= 0)
                continue;
            boxPass(row, scratch.data(), w, 1, r);
            std::copy(scratch.begin(), scratch.end(), row);
        }
    }
}

// Runs one box down the columns, row by row, keeping a running sum per column so that
// memory is read in order.
void boxColumns(const quint8 *in, quint8 *out, int w, int h, qsizetype bpl, int r)
{
    const quint32 scale = (1u << 24) / quint32(2 * r + 1);
    std::vector<quint32> sums(static_cast<size_t>(w), 0u);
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
            dst[x] = quint8((sums[x] * scale + (1u << 23)) >> 24);
        if (y - r >= 0) {
            const quint8 *sub = in + (y - r) * bpl;
            for (int x = 0; x < w; ++x)
                sums[x] -= sub[x];
        }
    }
}

void blurColumns(QImage &mask, const std::array<int, 3> &boxes)
{
    const int w = mask.width();
    const int h = mask.height();
    const qsizetype bpl = mask.bytesPerLine();
    std::vector<quint8> scratch(static_cast<size_t>(bpl) * static_cast<size_t>(h));
    for (int r : boxes) {
        if (r <= 0)
            continue;
        boxColumns(mask.constBits(), scratch.data(), w, h, bpl, r);
        std::copy(scratch.begin(), scratch.end(), mask.bits());
    }
}

// a * b / 255, rounded, for bytes.
inline quint32 mul255(quint32 a, quint32 b)
{
    const quint32 t = a * b + 128;
    return (t + (t >> 8)) >> 8;
}

} // namespace

LMShadowBlur::LMShadowBlur(double radiusX, double radiusY)
    : m_boxX(boxesFor(radiusX))
    , m_boxY(boxesFor(radiusY))
{
}

// Box half-widths whose three passes together match a Gaussian of sigma = radius / 2:
// widths wl and wl + 2 (odd), mixed so that the variances add up to sigma^2.
LMShadowBlur::Boxes LMShadowBlur::boxesFor(double radius)
{
    const double sigma = std::isfinite(radius) ? std::clamp(radius, 0.0, 1.0e5) / 2.0 : 0.0;
    if (sigma < 0.5)
        return {0, 0, 0};
    constexpr int n = 3;
    const double ideal = std::sqrt(12.0 * sigma * sigma / n + 1.0);
    int wl = int(std::floor(ideal));
    if (wl % 2 == 0)
        --wl;
    const int wu = wl + 2;
    const double mIdeal = (12.0 * sigma * sigma - n * wl * wl - 4.0 * n * wl - 3.0 * n) / (-4.0 * wl - 4.0);
    const int m = int(std::lround(mIdeal));
    Boxes boxes{};
    for (int i = 0; i < n; ++i)
        boxes[i] = ((i < m ? wl : wu) - 1) / 2;
    return boxes;
}

void LMShadowBlur::apply(QImage &mask) const
{
    if (mask.isNull() || mask.format() != QImage::Format_Alpha8)
        return;
    if (reach(m_boxX) > 0)
        blurRows(mask.bits(), mask.width(), mask.height(), mask.bytesPerLine(), m_boxX);
    if (reach(m_boxY) > 0)
        blurColumns(mask, m_boxY);
}

void LMShadowBlur::paintTinted(QImage &target, const QRect &region, const QImage &mask,
                               const QPoint &maskOrigin, const QColor &color)
{
    const QRect area = region & target.rect() & QRect(maskOrigin, mask.size());
    if (area.isEmpty() || color.alpha() == 0)
        return;
    const bool opaqueTarget = target.format() == QImage::Format_RGB32;
    const QRgb premul = qPremultiply(color.rgba());
    const quint32 ca = qAlpha(premul);
    const quint32 cr = qRed(premul), cg = qGreen(premul), cb = qBlue(premul);
    for (int y = area.top(); y <= area.bottom(); ++y) {
        QRgb *dst = reinterpret_cast<QRgb *>(target.scanLine(y));
        const quint8 *m = mask.constScanLine(y - maskOrigin.y()) - maskOrigin.x();
        for (int x = area.left(); x <= area.right(); ++x) {
            const quint32 coverage = m[x];
            if (coverage == 0)
                continue;
            const quint32 a = mul255(ca, coverage);
            const quint32 keep = 255 - a;
            const QRgb d = dst[x];
            const quint32 r = mul255(cr, coverage) + mul255(qRed(d), keep);
            const quint32 g = mul255(cg, coverage) + mul255(qGreen(d), keep);
            const quint32 b = mul255(cb, coverage) + mul255(qBlue(d), keep);
            const quint32 outA = opaqueTarget ? 255 : a + mul255(qAlpha(d), keep);
            dst[x] = qRgba(int(std::min(r, 255u)), int(std::min(g, 255u)), int(std::min(b, 255u)),
                           int(std::min(outA, 255u)));
        }
    }
}
