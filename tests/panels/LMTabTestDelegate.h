#pragma once

#include "LMImageTabViewControllerDelegate.h"
#include "LMPhotoDocument.h"
#include "LMTextTabViewControllerDelegate.h"

#include <QStringList>

// Stands in for the application controller and its canvas for the two watermark tabs:
// a document with the photos, the shown photo, the picked index and the in-place editor,
// and a record of the notices the tabs send.
struct LMTabTestDelegate : LMTextTabViewControllerDelegate, LMImageTabViewControllerDelegate {
    LMPhotoDocument document;
    qint64 shown = 0;
    qint64 editing = -1;
    bool editorOpen = false;
    bool needSave = false;
    qint64 refreshedIndex = -2;
    // The order of the notices: "stopEditing" with the watermark count then, "refresh".
    QStringList calls;
    QRectF drawRect;

    std::shared_ptr<LMImageItemDataItem> shownPhoto() const { return document.photo(shown); }

    const LMImageItemList *imgDataArrayToLMTextTabViewCtrl() override { return &document.photos(); }
    LMPhotoDocument *photoDocumentToLMTextTabViewCtrl() override { return &document; }
    std::shared_ptr<LMImageItemDataItem> imageItemDataToLMTextTabViewCtrl() override { return shownPhoto(); }
    void setNeedSaveToLMTextTabViewCtrl(bool flag) override { needSave = flag; }
    void refreshWaterParaToLMTextTabViewCtrl(qint64 index) override { refresh(index); }
    qint64 editingWaterIndexToLMTextTabViewCtrl() override { return editing; }
    void setEditingWaterIndexToLMTextTabViewCtrl(qint64 index) override { editing = index; }
    bool isTextEditingToLMTextTabViewCtrl() override { return editorOpen; }
    void stopEditingToLMTextTabViewCtrl() override
    {
        calls.append(QStringLiteral("stopEditing %1").arg(shownPhoto() ? shownPhoto()->arrWaterObj().size() : -1));
        editorOpen = false;
        editing = -1;
    }

    const LMImageItemList *imgDataArrayToLMImageTabViewCtrl() override { return &document.photos(); }
    LMPhotoDocument *photoDocumentToLMImageTabViewCtrl() override { return &document; }
    std::shared_ptr<LMImageItemDataItem> imageItemDataToLMImageTabViewCtrl() override { return shownPhoto(); }
    void setNeedSaveToLMImageTabViewCtrl(bool flag) override { needSave = flag; }
    void refreshWaterParaToLMImageTabViewCtrl(qint64 index) override { refresh(index); }
    qint64 editingWaterIndexToLMImageTabViewCtrl() override { return editing; }
    void setEditingWaterIndexToLMImageTabViewCtrl(qint64 index) override { editing = index; }
    QRectF photoDrawRectToLMImageTabViewCtrl(const LMImageItemDataItem &) override { return drawRect; }

    void refresh(qint64 index)
    {
        refreshedIndex = index;
        calls.append(QStringLiteral("refresh"));
    }
};
