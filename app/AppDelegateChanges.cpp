#include "AppDelegate.h"

#include "LMWaterEffectView.h"
#include "LMWaterParamViewController.h"

// What follows a change of the photo document, each in one place.

using Aspect = LMDocumentChange::Aspect;

void AppDelegate::setNeedsSaving(bool needSave)
{
    m_isNeedSave = needSave;
}

void AppDelegate::setIsNeedSaveOfAllPhoto()
{
    setNeedsSaving(m_document.hasWatermarks());
}

void AppDelegate::documentDidChange(const LMDocumentChange &change)
{
    applyNeedsSavingRule(change);
    const std::shared_ptr<LMImageItemDataItem> shown = shownPhoto();
    if (change.isPhotoListChange() || (shown && change.photo == shown)) {
        waterEffectView()->update();
        emit canvasRepaintRequested();
    }
    if (!change.isPhotoListChange() && shown && change.photo == shown)
        refreshPanelsAfterChange(change);
    updateActions();
}

// A watermark added marks the photos as unsaved; removing watermarks or photos asks again
// whether any photo has one; every other edit leaves the flag alone.
void AppDelegate::applyNeedsSavingRule(const LMDocumentChange &change)
{
    switch (change.aspect) {
    case Aspect::PhotoMembership:
    case Aspect::WatermarkMembership:
        if (change.added && change.aspect == Aspect::WatermarkMembership)
            setNeedsSaving(true);
        else if (!change.added)
            setIsNeedSaveOfAllPhoto();
        break;
    default:
        break;
    }
}

// The panel shows the picked watermark's values. Without one (the change took it away, or
// the pick ended before the change, as Undo ends it) the panels show their launch state, off.
void AppDelegate::refreshPanelsAfterChange(const LMDocumentChange &change)
{
    Q_UNUSED(change);
    if (const std::shared_ptr<LMWatermarkBaseItem> watermark = watermarkBaseItem()) {
        loadWaterParaPanel(*watermark);
    } else {
        m_editingContext.setPickedWatermarkIndex(-1);
        m_commonParameters = false;
        m_textParameters = false;
        m_textFontOnly = false;
        showNeutralParameters();
    }
    emit panelsRefreshed();
}
