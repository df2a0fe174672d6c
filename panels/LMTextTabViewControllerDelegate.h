#pragma once

#include "LMImageItemDataItem.h"

#include <memory>

class LMPhotoDocument;
class LMWaterEffectView;
class QGraphicsView;

// What the text tab asks the application controller. Every operation has a default body
// that answers "no answer": an accessor gives nullptr, a notice does nothing.
class LMTextTabViewControllerDelegate
{
public:
    virtual ~LMTextTabViewControllerDelegate() = default;

    virtual const LMImageItemList *imgDataArrayToLMTextTabViewCtrl() { return nullptr; }
    // Where the tab's edits go.
    virtual LMPhotoDocument *photoDocumentToLMTextTabViewCtrl() { return nullptr; }
    virtual std::shared_ptr<LMWatermarkBaseItem> watermarkBaseItemToLMTextTabViewCtrl() { return nullptr; }
    virtual LMWaterEffectView *waterEffectViewToLMTextTabViewCtrl() { return nullptr; }
    virtual std::shared_ptr<LMImageItemDataItem> imageItemDataToLMTextTabViewCtrl() { return nullptr; }
    virtual void setNeedSaveToLMTextTabViewCtrl(bool needSave) { Q_UNUSED(needSave); }
    virtual void refreshWaterParaToLMTextTabViewCtrl(qint64 index) { Q_UNUSED(index); }
    virtual void setBtnApplyToAllStatusToLMTextTabViewCtrl() {}
    // The canvas's picked watermark (-1: none) and its in-place text editor.
    virtual qint64 editingWaterIndexToLMTextTabViewCtrl() { return -1; }
    virtual void setEditingWaterIndexToLMTextTabViewCtrl(qint64 index) { Q_UNUSED(index); }
    virtual bool isTextEditingToLMTextTabViewCtrl() { return false; }
    virtual void stopEditingToLMTextTabViewCtrl() {}
    // The in-place text editor while it is open (the canvas's textView).
    virtual QGraphicsView *textViewToLMTextTabViewCtrl() { return nullptr; }
};
