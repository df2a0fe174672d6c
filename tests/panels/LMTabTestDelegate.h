#pragma once

#include "LMEditingContext.h"
#include "LMImageTabViewControllerDelegate.h"
#include "LMPhotoDocument.h"
#include "LMTextTabViewControllerDelegate.h"

#include <QStringList>

// Stands in for the application controller and its canvas for the two watermark tabs:
// a document with the photos, the editing context the tabs are given (the shown photo,
// the pick, the typing) and a record of the notices the tabs send.
struct LMTabTestDelegate : LMTextTabViewControllerDelegate, LMImageTabViewControllerDelegate {
    LMPhotoDocument document;
    LMEditingContext context{document};
    bool needSave = false;
    qint64 refreshedIndex = -2;
    // The order of the notices: "stopEditing" with the watermark count then, "refresh".
    QStringList calls;
    QRectF drawRect;

    LMTabTestDelegate()
    {
        // The first photo is shown once there is one, as the strip's selection shows it.
        QObject::connect(&document, &LMPhotoDocument::changed, &context, [this] {
            if (!context.shownPhoto())
                context.setShownPhotoIndex(0);
        });
        // The canvas's part: ending the typing also ends the pick.
        QObject::connect(&context, &LMEditingContext::stopTextEditingRequested, &context, [this] {
            calls.append(QStringLiteral("stopEditing %1").arg(shownPhoto() ? shownPhoto()->arrWaterObj().size() : -1));
            context.setTextEditingIndex(-1);
            context.setPickedWatermarkIndex(-1);
        });
    }

    std::shared_ptr<LMImageItemDataItem> shownPhoto() const { return context.shownPhoto(); }
    qint64 editing() const { return context.pickedWatermarkIndex(); }
    void pick(qint64 index) { context.setPickedWatermarkIndex(index); }
    // The editor open on the picked text.
    void openEditor() { context.setTextEditingIndex(context.pickedWatermarkIndex()); }

    void setNeedSaveToLMTextTabViewCtrl(bool flag) override { needSave = flag; }
    void refreshWaterParaToLMTextTabViewCtrl(qint64 index) override { refresh(index); }
    void setNeedSaveToLMImageTabViewCtrl(bool flag) override { needSave = flag; }
    void refreshWaterParaToLMImageTabViewCtrl(qint64 index) override { refresh(index); }
    QRectF photoDrawRectToLMImageTabViewCtrl(const LMImageItemDataItem &) override { return drawRect; }

    void refresh(qint64 index)
    {
        refreshedIndex = index;
        calls.append(QStringLiteral("refresh"));
    }
};
