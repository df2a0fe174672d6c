#pragma once

#include <QPointF>
#include <QRectF>
#include <QSizeF>
#include <optional>

// The arithmetic of the nine-position grid: cell tags 1 to 9 run from the top left to
// the bottom right, row by row, and put a watermark's unrotated frame flush against the
// photo's edges or centred between them, with no margin. View space, y upward. The
// angle is no part of it: a rotated watermark keeps its angle, and its corners may reach
// past the photo.
class LMPlacementGrid
{
public:
    struct Placement {
        QRectF viewRect;
        QRectF photoSpaceRect;
    };

    // The frame's new lower-left corner in view space for a watermark of the given view
    // size in the photo rectangle; none for a tag outside 1 to 9.
    static std::optional<QPointF> cellOrigin(int tag, const QRectF &photoRect, const QSizeF &watermarkSize);

    // Where the cell puts a watermark stored at waterInPhotoRect on a photo of photoSize
    // drawn at photoRect, in both spaces; none for a bad tag or a photo without area.
    static std::optional<Placement> place(int tag, const QRectF &photoRect, const QSizeF &photoSize,
                                          const QRectF &waterInPhotoRect);
};
