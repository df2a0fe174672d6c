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
    // Radii in device pixels along each axis; below about one pixel nothing blurs.
    LMShadowBlur(double radiusX, double radiusY);

    // How far the blur reaches beyond the mask's ink along each axis, in pixels.
    int reachX() const { return reach(m_boxX); }
    int reachY() const { return reach(m_boxY); }

    // Blurs an alpha mask (Format_Alpha8) in place; pixels beyond its edges count as 0.
    void apply(QImage &mask) const;

    // Source-over blend of colour, shaped by mask, onto target (RGB32 or
    // ARGB32_Premultiplied) over the target pixels of region; maskOrigin is the target
    // pixel that the mask's top-left pixel lies on.
    static void paintTinted(QImage &target, const QRect &region, const QImage &mask,
                            const QPoint &maskOrigin, const QColor &color);

private:
    using Boxes = std::array<int, 3>;  // half-widths of the three boxes

    static Boxes boxesFor(double radius);
    static int reach(const Boxes &boxes) { return boxes[0] + boxes[1] + boxes[2]; }

    Boxes m_boxX;
    Boxes m_boxY;
};
