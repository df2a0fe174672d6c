#pragma once

#include "LMImageTabViewControllerDelegate.h"
#include "LMPhotoDocument.h"
#include "LMTextTabViewControllerDelegate.h"

#include <QStringList>

// Stands in for the application controller and its canvas for the two watermark tabs:
// a document with the photos, the shown photo, the picked index and the in-place editor,
// and a record of what follows from the document's changes and the notices the tabs send.
struct LMTabTestDelegate : LMTextTabViewControllerDelegate, LMImageTabViewControllerDelegate {
    LMTabTestDelegate()
    {
        // The controller's change path: an added watermark sets the needs-saving flag, and
        // a change of the shown photo loads the picked watermark's values into the panel.
        QObject::connect(&document, &LMPhotoDocument::changed, &document, [this](const LMDocumentChange &change) {
            if (change.aspect == LMDocumentChange::Aspect::WatermarkMembership && change.added)
                needSave = true;
            if (change.photo && change.photo == shownPhoto())
                refresh(editing);
        });
    }
    // Forgets what was recorded (the set-up's own changes).
    void forget()
    {
        needSave = false;
        refreshedIndex = -2;
        calls.clear();
    }

    LMPhotoDocument document;
    qint64 shown = 0;
    qint64 editing = -1;
    bool editorOpen = false;
    bool needSave = false;
    qint64 refreshedIndex = -2;
    // The order of what happened: "stopEditing" with the watermark count then, "refresh"
    // with the picked index then.
    QStringList calls;
    QRectF drawRect;

    std::shared_ptr<LMImageItemDataItem> shownPhoto() const { return document.photo(shown); }

    const LMImageItemList *imgDataArrayToLMTextTabViewCtrl() override { return &document.photos(); }
    LMPhotoDocument *photoDocumentToLMTextTabViewCtrl() override { return &document; }
    std::shared_ptr<LMImageItemDataItem> imageItemDataToLMTextTabViewCtrl() override { return shownPhoto(); }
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
    qint64 editingWaterIndexToLMImageTabViewCtrl() override { return editing; }
    void setEditingWaterIndexToLMImageTabViewCtrl(qint64 index) override { editing = index; }
    QRectF photoDrawRectToLMImageTabViewCtrl(const LMImageItemDataItem &) override { return drawRect; }

    void refresh(qint64 index)
    {
        refreshedIndex = index;
        calls.append(QStringLiteral("refresh %1").arg(index));
    }
};
