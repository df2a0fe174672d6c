#pragma once

#include "LMImageItemDataItem.h"

#include <QRectF>
#include <QSizeF>

// What the image tab tells the application controller and asks of the canvas, beyond the
// editing context it is given. Every operation has a default body that answers "no
// answer": an accessor gives an empty answer, a notice does nothing.
class LMImageTabViewControllerDelegate
{
public:
    virtual ~LMImageTabViewControllerDelegate() = default;

    virtual void setNeedSaveToLMImageTabViewCtrl(bool needSave) { Q_UNUSED(needSave); }
    virtual void refreshWaterParaToLMImageTabViewCtrl(qint64 index) { Q_UNUSED(index); }
    virtual void setBtnApplyToAllStatusToLMImageTabViewCtrl() {}
    // Where the canvas draws the photo (view space); empty without an answer.
    virtual QRectF photoDrawRectToLMImageTabViewCtrl(const LMImageItemDataItem &photo)
    {
        Q_UNUSED(photo);
        return {};
    }
    // Fits a picture of naturalSize into the middle cell of the photo drawn at
    // photoDrawRect, for the picked watermark, as an undoable edit.
    virtual void initWaterRectInViewAndPhotoToLMImageTabViewCtrl(const QSizeF &naturalSize, const QRectF &photoDrawRect)
    {
        Q_UNUSED(naturalSize);
        Q_UNUSED(photoDrawRect);
    }
};
