#include "LMPlacementGrid.h"

#include "LMCanvasGeometry.h"
#include "LMWatermarkBaseItem.h"
#include "LMWatermarkExtent.h"

#include <algorithm>

namespace {

// How far to move [low, high] along an axis of the given length to its slot: 0 against the
// start, 1 centred, 2 against the end, margin away from the edge; centred when it is larger
// than the room between the margins.
double slotOffset(int slot, double length, double margin, double low, double high)
{
    const double size = high - low;
    double to = (length - size) * 0.5;
    if (size <= length - 2.0 * margin) {
        if (slot == 0)
            to = margin;
        else if (slot == 2)
            to = length - margin - size;
    }
    return to - low;
}

} // namespace

std::optional<QPointF> LMPlacementGrid::cellOffset(int tag, const QSizeF &photoSize, const QRectF &visibleBounds)
{
    if (tag < 1 || tag > 9)
        return std::nullopt;
    const int column = (tag - 1) % 3;
    // Rows run top to bottom; photo space has y upward.
    const int rowFromBottom = 2 - (tag - 1) / 3;
    const double margin = kMarginOfShortEdge * std::min(photoSize.width(), photoSize.height());
    const QRectF &b = visibleBounds;
    return QPointF(slotOffset(column, photoSize.width(), margin, b.left(), b.right()),
                   slotOffset(rowFromBottom, photoSize.height(), margin, b.top(), b.bottom()));
}

std::optional<LMPlacementGrid::Placement> LMPlacementGrid::place(int tag, const QRectF &photoRect,
                                                                 const QSizeF &photoSize,
                                                                 const LMWatermarkBaseItem &watermark)
{
    if (!(photoSize.width() > 0.0) || !(photoSize.height() > 0.0))
        return std::nullopt;
    const std::optional<QPointF> offset = cellOffset(tag, photoSize, LMWatermarkExtent::visibleBounds(watermark));
    if (!offset)
        return std::nullopt;
    const QRectF photoSpaceRect = watermark.waterInPhotoRect().translated(*offset);
    const std::optional<QRectF> viewRect = LMCanvasGeometry::photoToView(photoSpaceRect, photoRect, photoSize);
    if (!viewRect || !LMCanvasGeometry::isFinite(photoSpaceRect))
        return std::nullopt;
    return Placement{*viewRect, photoSpaceRect};
}
