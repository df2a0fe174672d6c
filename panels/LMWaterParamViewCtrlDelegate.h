#pragma once

#include <QRectF>
#include <optional>

// What the common parameter panel asks the application controller, beyond the editing
// context it is given: the canvas's part in the placement grid. Every operation has a
// default body that answers "no answer".
class LMWaterParamViewCtrlDelegate
{
public:
    virtual ~LMWaterParamViewCtrlDelegate() = default;

    // Stores a rectangle in canvas coordinates, converted to photo space, into the picked watermark.
    virtual void setWatermarkInPhotoRectToWaterParamViewCtrl(const QRectF &rect) { Q_UNUSED(rect); }
    // The picked watermark's unrotated view rectangle placed by the grid cell tag (1 to 9)
    // flush against the photo as the canvas draws it; none without a pick.
    virtual std::optional<QRectF> placedWatermarkInViewRectToWaterParamViewCtrl(int tag)
    {
        Q_UNUSED(tag);
        return std::nullopt;
    }
};
