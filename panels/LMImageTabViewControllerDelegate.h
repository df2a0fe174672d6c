#pragma once

#include "LMImageItemDataItem.h"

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
};
