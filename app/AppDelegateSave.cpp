#include "AppDelegate.h"
#include "ui_MainWindow.h"

#include "LMBatchSave.h"
#include "LMDialogs.h"
#include "LMPhotoRun.h"
#include "LMPhotoSnapshot.h"
#include "LMRunPhoto.h"
#include "LMProgressWndController.h"
#include "LMRunPhaseText.h"
#include "LMSaveOptionViewController.h"
#include "LMSaveOutcomeText.h"
#include "LMStatusBar.h"
#include "LMWorkspace.h"

#include <QMetaObject>

// The batch save: the folder panel with its options, the save run, the progress sheet.

void AppDelegate::saveFile()
{
    saveFromClickSaveBtn(true);
}

void AppDelegate::saveFromClickSaveBtn(bool normalMode)
{
    setSaveAndShareEnableStatus(false);
    saveOptionViewCtr()->setPhotoCounts(m_document.count(), imageBrowser()->selectionIndexes().size());
    LMDialogs::instance().beginChooseFolder(
        m_lumoraWnd.get(), tr("Save"), saveOptionViewCtr(), [this, normalMode](int result, const QString &folder) {
            if (result == LMDialogs::PanelOK && !folder.isEmpty()) {
                startSaveRun(folder, normalMode);
            } else if (normalMode) {
                setSaveAndShareEnableStatus(true);
            } else {
                setNeedsSaving(false);
                QMetaObject::invokeMethod(this, &AppDelegate::closeWindow, Qt::QueuedConnection);
            }
        });
}

void AppDelegate::startSaveRun(const QString &folder, bool normalMode)
{
    // Everything the run reads is copied here, while the main thread owns it.
    QList<LMRunPhoto> photos;
    photos.reserve(m_document.count());
    LMSaveOptionViewController *optionsView = saveOptionViewCtr();
    optionsView->storeChoices();
    const LMSaveOptions options = optionsView->saveOptions();
    for (qint64 i = 0; i < m_document.count(); ++i)
        photos.append(LMRunPhoto::fromSnapshot(m_document.photo(i)->snapshotForSave(i + 1), options.longEdge));
    auto save = std::make_shared<LMBatchSave>(folder, options,
                                              optionsView->savesSelectedOnly() ? imageBrowser()->selectionIndexes()
                                                                               : QList<qint64>());
    m_photoRun = std::make_unique<LMPhotoRun>(std::move(photos));
    m_photoRun->start(
        save, this,
        [this](const LMPhotoRunEvent &event) {
            // The save's sheet closes through saveDataDidEnd, without the upload's note.
            if (event.phase != LMPhotoRunEvent::Phase::End)
                uploadMessage(event);
        },
        [this, normalMode, folder](const LMPhotoRun::Summary &summary) { saveRunEnded(summary, normalMode, folder); });
}

void AppDelegate::saveRunEnded(const LMPhotoRun::Summary &summary, bool normalMode, const QString &folder)
{
    m_unsavedPhotoNames = LMSaveOutcomeText::failureLines(summary);
    m_ui->m_statusBar->showNotice(LMSaveOutcomeText::statusText(summary, folder), folder);
    saveDataDidEnd(normalMode);
    if (!summary.outputs.isEmpty())
        LMWorkspace::instance().showFiles(summary.outputs);
    setSaveAndShareThreadEnableStatus(true);
    markSaved();
}

void AppDelegate::saveDataDidEnd(bool normalMode)
{
    LMProgressWndController *sheet = progressWndCtr();
    sheet->setProgress(100.0);
    sheet->endSheet();
    if (!m_unsavedPhotoNames.isEmpty()) {
        const QString lead = m_unsavedPhotoNames.size() == 1 ? tr("This photo could not be saved:")
                                                             : tr("These photos could not be saved:");
        LMDialogs::instance().showNote(tr("Note"), lead + QLatin1Char('\n') + m_unsavedPhotoNames.join(QLatin1Char('\n')));
        m_unsavedPhotoNames.clear();
    }
    if (!normalMode) {
        markSaved();
        closeWindow();
    }
}

void AppDelegate::uploadMessage(const LMPhotoRunEvent &event)
{
    LMProgressWndController *sheet = progressWndCtr();
    const QString text = LMRunPhaseText::text(event);
    switch (event.phase) {
    case LMPhotoRunEvent::Phase::Init:
        sheet->beginSheetForModalWindow(m_lumoraWnd.get(), text);
        break;
    case LMPhotoRunEvent::Phase::Begin:
        sheet->validString(event.fileName, text);
        break;
    case LMPhotoRunEvent::Phase::Process:
        sheet->validString(event.fileName, text);
        sheet->advanceProgress(event.percentDone);
        break;
    case LMPhotoRunEvent::Phase::Progress:
        sheet->advanceProgress(event.percentDone);
        break;
    case LMPhotoRunEvent::Phase::End:
        sheet->setProgress(100.0);
        LMDialogs::instance().showNote(tr("Note"), text);
        sheet->endSheet();
        break;
    }
}

void AppDelegate::cancelProgress()
{
    if (m_photoRun)
        m_photoRun->cancel();
}

void AppDelegate::closeWindow()
{
    m_lumoraWnd->close();
}

LMSaveOptionViewController *AppDelegate::saveOptionViewCtr()
{
    if (!m_saveOptionViewCtrl)
        m_saveOptionViewCtrl = new LMSaveOptionViewController();
    return m_saveOptionViewCtrl;
}

LMProgressWndController *AppDelegate::progressWndCtr()
{
    if (!m_progressWndCtrl) {
        m_progressWndCtrl = new LMProgressWndController(m_lumoraWnd.get());
        connect(m_progressWndCtrl, &LMProgressWndController::LMCancelProgress, this, &AppDelegate::cancelProgress);
    }
    return m_progressWndCtrl;
}

void AppDelegate::releaseSaveControllers()
{
    // Quitting during a run: it stops after the photos in hand, and no event loop will run
    // what it waits for any more.
    m_photoRun.reset();
    delete m_saveOptionViewCtrl;
    m_saveOptionViewCtrl = nullptr;
    delete m_progressWndCtrl;
    m_progressWndCtrl = nullptr;
}
