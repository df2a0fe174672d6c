#pragma once

#include <QRectF>
#include <QSizeF>
#include <optional>

// How a watermark's rectangle moves from a reference photo to a target photo of another
// size. The ratios are the target's pixel size over the reference's nominal size, per
// axis. A picture keeps its proportions, scaled by the smaller ratio, its centre keeping
// its relative place along the other axis; a text keeps its size and only its origin
// follows the ratios. A result lying wholly outside the target is pulled back so that a
// strip kPullBackStrip wide stays on it.
class LMWatermarkScaling
{
public:
    static constexpr double kPullBackStrip = 4.0;

    // None when a size is empty or not finite: nothing can be scaled from or onto it.
    static std::optional<QRectF> imageRect(const QRectF &rect, const QSizeF &referenceSize, const QSizeF &targetSize);
    static std::optional<QRectF> textRect(const QRectF &rect, const QSizeF &referenceSize, const QSizeF &targetSize);

    // Moves a rectangle that does not overlap (0, 0, target) back onto it; one that
    // overlaps it at all stays where it is.
    static QRectF pullBack(const QRectF &rect, const QSizeF &targetSize);

    struct Fit {
        QRectF rect;
        // What the rectangle's size was multiplied by: 1 when it fitted as it was.
        double scale = 1.0;
    };
    // The rectangle, turned by degree about its centre, moved so that its turned bounds lie
    // wholly on (0, 0, target); bounds larger than the target are first scaled down about
    // the centre until they fit. Unchanged for a target or rectangle of no size.
    static Fit keptVisible(const QRectF &rect, double degree, const QSizeF &targetSize);

private:
    static bool isUsable(const QSizeF &size);
    // Target over reference, per axis; none when either size is unusable.
    static std::optional<QSizeF> ratios(const QSizeF &referenceSize, const QSizeF &targetSize);
};
