#pragma once

#include "LMImageItemDataItem.h"

#include <QRectF>
#include <QSizeF>
#include <memory>

class LMPhotoDocument;
class LMWaterEffectView;

// What the image tab asks the application controller. Every operation has a default body
// that answers "no answer": an accessor gives nullptr, a notice does nothing.
class LMImageTabViewControllerDelegate
{
public:
    virtual ~LMImageTabViewControllerDelegate() = default;

    virtual const LMImageItemList *imgDataArrayToLMImageTabViewCtrl() { return nullptr; }
    // Where the tab's edits go.
    virtual LMPhotoDocument *photoDocumentToLMImageTabViewCtrl() { return nullptr; }
    virtual std::shared_ptr<LMWatermarkBaseItem> watermarkBaseItemToLMImageTabViewCtrl() { return nullptr; }
    virtual LMWaterEffectView *waterEffectViewToLMImageTabViewCtrl() { return nullptr; }
    virtual std::shared_ptr<LMImageItemDataItem> imageItemDataToLMImageTabViewCtrl() { return nullptr; }
    virtual void setNeedSaveToLMImageTabViewCtrl(bool needSave) { Q_UNUSED(needSave); }
    virtual void refreshWaterParaToLMImageTabViewCtrl(qint64 index) { Q_UNUSED(index); }
    virtual void setBtnApplyToAllStatusToLMImageTabViewCtrl() {}
    // The canvas's picked watermark (-1: none).
    virtual qint64 editingWaterIndexToLMImageTabViewCtrl() { return -1; }
    virtual void setEditingWaterIndexToLMImageTabViewCtrl(qint64 index) { Q_UNUSED(index); }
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
