#pragma once

#include "LMEditingContext.h"
#include "LMImageTabViewControllerDelegate.h"
#include "LMPhotoDocument.h"
#include "LMTextTabViewControllerDelegate.h"

#include <QStringList>

// Stands in for the application controller and its canvas for the two watermark tabs:
// a document with the photos, the editing context the tabs are given (the shown photo,
// the pick, the typing) and a record of what follows from the document's changes and of
// the notices the tabs send.
struct LMTabTestDelegate : LMTextTabViewControllerDelegate, LMImageTabViewControllerDelegate {
    LMPhotoDocument document;
    LMEditingContext context{document};
    bool needSave = false;
    qint64 refreshedIndex = -2;
    // The order of what happened: "stopEditing" with the watermark count then, "refresh"
    // with the pick then.
    QStringList calls;
    QRectF drawRect;

    LMTabTestDelegate()
    {
        // The first photo is shown once there is one, as the strip's selection shows it.
        QObject::connect(&document, &LMPhotoDocument::changed, &context, [this] {
            if (!context.shownPhoto())
                context.setShownPhotoIndex(0);
        });
        // The controller's change path: an added watermark sets the needs-saving flag, and a
        // change of the shown photo loads the picked watermark's values into the panel.
        QObject::connect(&document, &LMPhotoDocument::changed, &context, [this](const LMDocumentChange &change) {
            if (change.aspect == LMDocumentChange::Aspect::WatermarkMembership && change.added)
                needSave = true;
            if (change.photo && change.photo == shownPhoto())
                refresh(editing());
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

    // Forgets what was recorded (the set-up's own changes).
    void forget()
    {
        needSave = false;
        refreshedIndex = -2;
        calls.clear();
    }
    QRectF photoDrawRectToLMImageTabViewCtrl(const LMImageItemDataItem &) override { return drawRect; }

    void refresh(qint64 index)
    {
        refreshedIndex = index;
        calls.append(QStringLiteral("refresh %1").arg(index));
    }
};
