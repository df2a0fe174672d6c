#pragma once

#include "LMImageItemDataItem.h"

class LMPhotoDocument;

#include <QString>
#include <QStringList>

class QScrollArea;
class QTabWidget;

// What the canvas asks the application controller. Every operation has a default body
// that answers "no answer": an accessor gives nullptr, a notice does nothing.
class LMWaterEffectViewDelegate
{
public:
    virtual ~LMWaterEffectViewDelegate() = default;

    virtual const LMImageItemList *imgDataArrayToWaterEffectView() { return nullptr; }
    // Where the canvas's edits go; without one the canvas changes nothing.
    virtual LMPhotoDocument *photoDocumentToWaterEffectView() { return nullptr; }
    virtual std::shared_ptr<LMImageItemDataItem> imageItemDataToWaterEffectView() { return nullptr; }
    // The watermark tabs; the shown page's objectName is "textTab" or "imageTab".
    virtual QTabWidget *tabView() { return nullptr; }
    virtual QScrollArea *scrollView() { return nullptr; }
    virtual void refreshWaterParaPanel(qint64 index) { Q_UNUSED(index); }
    virtual void setParaCtrlStatus(const QString &command) { Q_UNUSED(command); }
    virtual void importPhotosFromView(const QStringList &paths) { Q_UNUSED(paths); }
    // Shows the photo of the list on the canvas, as selecting it in the strip does (an
    // edit undone or redone on a photo not shown).
    virtual void showPhotoFromWaterEffectView(const std::shared_ptr<LMImageItemDataItem> &photo) { Q_UNUSED(photo); }
    // The shown photo turned out unreadable when it was decoded, or readable again: the
    // controls that depend on it are to be set anew.
    virtual void photoReadabilityChangedInWaterEffectView() {}
};
