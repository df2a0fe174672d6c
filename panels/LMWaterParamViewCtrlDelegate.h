#pragma once

#include "LMImageItemDataItem.h"

#include <QRectF>
#include <memory>
#include <optional>

class LMPhotoDocument;
class LMWaterEffectView;

// What the common parameter panel asks the application controller. Every operation has
// a default body that answers "no answer": an accessor gives nullptr, a notice does nothing.
class LMWaterParamViewCtrlDelegate
{
public:
    virtual ~LMWaterParamViewCtrlDelegate() = default;

    // The watermark picked on the canvas, or nullptr.
    virtual std::shared_ptr<LMWatermarkBaseItem> watermarkBaseItemToWaterParamViewCtrl() { return nullptr; }
    virtual LMWaterEffectView *waterEffectViewToWaterParamViewCtrl() { return nullptr; }
    // The photo shown on the canvas, or nullptr.
    virtual std::shared_ptr<LMImageItemDataItem> imageItemDataToWaterParamViewCtrl() { return nullptr; }
    // Stores a rectangle in canvas coordinates, converted to photo space, into the picked watermark.
    virtual void setWatermarkInPhotoRectToWaterParamViewCtrl(const QRectF &rect) { Q_UNUSED(rect); }
    // Where the panel's edits go.
    virtual LMPhotoDocument *photoDocumentToWaterParamViewCtrl() { return nullptr; }

    // The canvas's part in the placement grid, answered from the canvas.
    // Whether the in-place text editor is open.
    virtual bool isTextEditingToWaterParamViewCtrl() { return false; }
    // Ends in-place text editing, which also ends the pick.
    virtual void stopEditingToWaterParamViewCtrl() {}
    // The picked watermark's unrotated view rectangle placed by the grid cell tag (1 to 9)
    // flush against the photo as the canvas draws it; none without a pick.
    virtual std::optional<QRectF> placedWatermarkInViewRectToWaterParamViewCtrl(int tag)
    {
        Q_UNUSED(tag);
        return std::nullopt;
    }
};
