#pragma once

#include <QPointF>
#include <QRectF>
#include <QSizeF>
#include <optional>

class LMWatermarkBaseItem;

// The arithmetic of the nine-position grid: cell tags 1 to 9 run from the top left to the
// bottom right, row by row. A cell puts what the watermark shows (its visible bounds: the
// frame turned by its angle, for a text its laid-out lines) against the photo's edges, a
// margin of 2 % of the short edge away, or centred between them. Only the frame's place
// changes: its size and angle stay. Along an axis on which the mark is larger than the
// room between the margins it is centred.
class LMPlacementGrid
{
public:
    static constexpr double kMarginOfShortEdge = 0.02;

    struct Placement {
        QRectF viewRect;
        QRectF photoSpaceRect;
    };

    // How far the cell moves visible bounds (photo space) on a photo of photoSize; none
    // for a tag outside 1 to 9.
    static std::optional<QPointF> cellOffset(int tag, const QSizeF &photoSize, const QRectF &visibleBounds);

    // Where the cell puts the watermark on a photo of photoSize drawn at photoRect, in both
    // spaces; none for a bad tag or a photo without area.
    static std::optional<Placement> place(int tag, const QRectF &photoRect, const QSizeF &photoSize,
                                          const LMWatermarkBaseItem &watermark);
};
