#pragma once

#include <QColor>
#include <QImage>
#include <QPoint>
#include <QRect>
#include <array>

// A Gaussian-like blur of an alpha mask for shadows: three box blurs per axis, each
// pass a running sum, so the cost per pixel does not depend on the radius. A blur
// radius r spreads like a Gaussian of standard deviation r / 2.
class LMShadowBlur
{
public:
    // Largest radius that blurs as given, in device pixels.
    static constexpr double kMaxRadius = 500.0;

    // Radii in device pixels along each axis; below about one pixel nothing blurs.
    LMShadowBlur(double radiusX, double radiusY);

    // How far the blur reaches beyond the mask's ink along each axis, in pixels.
    int reachX() const { return reach(m_boxX); }
    int reachY() const { return reach(m_boxY); }

    // Blurs an alpha mask (Format_Alpha8) in place; pixels beyond its edges count as 0.
    // Large masks are shared out to a few threads.
    void apply(QImage &mask) const;

    // Source-over blend of colour, shaped by a mask, onto the pixels of `area` of RGB32
    // or ARGB32_Premultiplied rows (targetBits is the first row). The mask's top-left
    // pixel lies on target pixel maskOrigin; area must lie within the mask and the target.
    static void paintTinted(uchar *targetBits, qsizetype targetBpl, bool opaqueTarget, const QRect &area,
                            const uchar *maskBits, qsizetype maskBpl, const QPoint &maskOrigin,
                            const QColor &color);

private:
    using Boxes = std::array<int, 3>;  // half-widths of the three boxes

    static Boxes boxesFor(double radius);
    static int reach(const Boxes &boxes) { return boxes[0] + boxes[1] + boxes[2]; }

    Boxes m_boxX;
    Boxes m_boxY;
};
