#include "AppDelegate.h"
#include "ui_MainWindow.h"

#include "LMPhotoListController.h"
#include "LMWaterEffectView.h"
#include "LMWaterParamViewController.h"

#include <QScopedValueRollback>
#include <algorithm>

// What follows a change of the photo document or of what is shown, each in one place.

using Aspect = LMDocumentChange::Aspect;

void AppDelegate::setNeedsSaving(bool needSave)
{
    m_isNeedSave = needSave;
}

void AppDelegate::markSaved()
{
    setNeedsSaving(false);
    m_document.undoStack()->setClean();
}

void AppDelegate::setIsNeedSaveOfAllPhoto()
{
    setNeedsSaving(m_document.hasWatermarks());
}

void AppDelegate::documentDidChange(const LMDocumentChange &change)
{
    followCanvasPick();
    applyNeedsSavingRule(change);
    const std::shared_ptr<LMImageItemDataItem> shown = shownPhoto();
    if (change.isPhotoListChange() || (shown && change.photo == shown))
        waterEffectView()->update();
    if (!change.isPhotoListChange() && shown && change.photo == shown)
        refreshPanelsAfterChange();
    updateActions();
}

// Every change of a watermark marks the photos as unsaved, and so do photos coming back
// with watermarks (an undone removal); removing watermarks or photos asks again whether
// any photo has one; adding new photos or moving photos leaves the flag alone.
void AppDelegate::applyNeedsSavingRule(const LMDocumentChange &change)
{
    switch (change.aspect) {
    case Aspect::PhotoOrder:
        break;
    case Aspect::PhotoMembership:
        if (!change.added)
            setIsNeedSaveOfAllPhoto();
        else if (std::any_of(change.photos.cbegin(), change.photos.cend(),
                             [](const auto &photo) { return !photo->arrWaterObj().isEmpty(); }))
            setNeedsSaving(true);
        break;
    case Aspect::WatermarkMembership:
        if (change.added)
            setNeedsSaving(true);
        else
            setIsNeedSaveOfAllPhoto();
        break;
    case Aspect::WatermarkOrder:
    case Aspect::Frame:
    case Aspect::Angle:
    case Aspect::Style:
    case Aspect::Text:
        setNeedsSaving(true);
        break;
    }
}

// The panel shows the picked watermark's values. Without one (the change took it away, or
// the pick ended before the change, as Undo ends it) the panels show their launch state, off.
void AppDelegate::refreshPanelsAfterChange()
{
    if (const std::shared_ptr<LMWatermarkBaseItem> watermark = watermarkBaseItem())
        loadWaterParaPanel(*watermark);
    else
        endParameterControls();
}

void AppDelegate::followCanvasPick()
{
    const QScopedValueRollback<bool> following(m_loadingPick, true);
    LMWaterEffectView *canvas = waterEffectView();
    m_context.setPickedWatermarkIndex(canvas->editingWaterIndex());
    if (!canvas->textView())
        m_context.setTextEditingIndex(-1);
}

void AppDelegate::endParameterControls()
{
    const QScopedValueRollback<bool> ending(m_loadingPick, true);
    m_context.setPickedWatermarkIndex(-1);
    m_commonParameters = false;
    m_textParameters = false;
    m_textFontOnly = false;
    showNeutralParameters();
}

void AppDelegate::startOnShownPhoto()
{
    LMWaterEffectView *canvas = waterEffectView();
    if (canvas->textView())
        canvas->stopEditing();
    if (shownPhoto()) {
        // The canvas's display rendering decodes the shown photo once and keeps it; no
        // plain copy is decoded here, so the UI thread never pays a second full decode.
        canvas->setCacheShowImage(QImage());
        canvas->setViewFrame();
        canvas->initVariables();
        canvas->update();
    } else {
        clearCanvas();
    }
    endParameterControls();
    updateActions();
}

void AppDelegate::clearCanvas()
{
    LMWaterEffectView *canvas = waterEffectView();
    canvas->setCacheShowImage(QImage());
    canvas->initVariables();
    // The canvas shows no photo now: free the decoded one kept for its display.
    m_displayPhotoCache.clear();
    canvas->setGeometry(QRect(QPoint(0, 0), m_ui->m_scrollView->viewport()->size()));
    canvas->update();
}
