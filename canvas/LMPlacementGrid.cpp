#include "LMPlacementGrid.h"

#include "LMCanvasGeometry.h"

std::optional<QPointF> LMPlacementGrid::cellOrigin(int tag, const QRectF &photoRect, const QSizeF &watermarkSize)
{
    if (tag < 1 || tag > 9)
        return std::nullopt;
    const int column = (tag - 1) % 3;
    const int row = (tag - 1) / 3;
    const double freeWidth = photoRect.width() - watermarkSize.width();
    const double freeHeight = photoRect.height() - watermarkSize.height();
    // Columns left to right; rows top to bottom, so the y offset shrinks row by row.
    const double x = photoRect.x() + (column == 0 ? 0.0 : column == 1 ? freeWidth * 0.5 : freeWidth);
    const double y = photoRect.y() + (row == 0 ? freeHeight : row == 1 ? freeHeight * 0.5 : 0.0);
    return QPointF(x, y);
}

std::optional<LMPlacementGrid::Placement> LMPlacementGrid::place(int tag, const QRectF &photoRect,
                                                                 const QSizeF &photoSize,
                                                                 const QRectF &waterInPhotoRect)
{
    const std::optional<QRectF> inView = LMCanvasGeometry::photoToView(waterInPhotoRect, photoRect, photoSize);
    if (!inView)
        return std::nullopt;
    const std::optional<QPointF> origin = cellOrigin(tag, photoRect, inView->size());
    if (!origin)
        return std::nullopt;
    const QRectF viewRect(*origin, inView->size());
    const std::optional<QRectF> photoSpaceRect = LMCanvasGeometry::viewToPhoto(viewRect, photoRect, photoSize);
    if (!photoSpaceRect)
        return std::nullopt;
    return Placement{viewRect, *photoSpaceRect};
}
