#include "AppDelegate.h"

#include "LMBatchSave.h"
#include "LMDialogs.h"
#include "LMPhotoSnapshot.h"
#include "LMProgressWndController.h"
#include "LMSaveOptionViewController.h"
#include "LMSaveThread.h"
#include "LMWorkspace.h"

#include <QMetaObject>

// The batch save: the folder panel with its options, the save thread, the progress sheet.

void AppDelegate::saveFile()
{
    saveFromClickSaveBtn(true);
}

void AppDelegate::saveFromClickSaveBtn(bool normalMode)
{
    setSaveAndShareEnableStatus(false);
    LMDialogs::instance().beginChooseFolder(
        m_lumoraWnd.get(), tr("Save"), saveOptionViewCtr(), [this, normalMode](int result, const QString &folder) {
            if (result == LMDialogs::PanelOK && !folder.isEmpty()) {
                startSaveThread(folder, normalMode);
            } else if (normalMode) {
                setSaveAndShareEnableStatus(true);
            } else {
                setNeedsSaving(false);
                QMetaObject::invokeMethod(this, &AppDelegate::closeWindow, Qt::QueuedConnection);
            }
        });
}

void AppDelegate::startSaveThread(const QString &folder, bool normalMode)
{
    // Everything the thread reads is copied here, while the main thread owns it.
    QList<LMBatchSave::Photo> photos;
    photos.reserve(m_document.count());
    for (const auto &item : m_document.photos()) {
        photos.append(LMBatchSave::Photo::fromSnapshot(item->snapshotForSave()));
    }
    auto batch = std::make_shared<LMBatchSave>(folder, saveOptionViewCtr()->saveOptions(), std::move(photos),
                                               imageBrowser()->selectionIndexes());
    if (m_saveThread)
        m_saveThread->join();
    _userCancel = false;
    uploadMessage({QString::fromLatin1(kLMInitUpload), tr("Ready to save photos...")});
    m_saveThread = std::make_shared<LMSaveThread>(
        [this, batch, normalMode](LMSaveThread &run) { saveData(run, batch, normalMode); });
}

// Runs on the save thread: it touches no widget and no state of the controller. What it
// hands over waits in run; the calls it posts to the main thread carry nothing else.
void AppDelegate::saveData(LMSaveThread &run, const std::shared_ptr<LMBatchSave> &batch, bool normalMode)
{
    run.setOutcome(batch->saveData(_userCancel, [this, &run](const QVariantList &message) {
        run.pushMessage(message);
        QMetaObject::invokeMethod(this, "deliverSaveMessages", Qt::QueuedConnection);
    }));
    run.callAndWait(this, [this, normalMode] { finishSaveRun(normalMode); });
    run.callAndWait(this, [this] { reenableAfterSave(); });
}

void AppDelegate::deliverSaveMessages()
{
    if (!m_saveThread)
        return;
    for (const QVariantList &message : m_saveThread->takeMessages())
        uploadMessage(message);
}

void AppDelegate::finishSaveRun(bool normalMode)
{
    deliverSaveMessages();
    const LMBatchSave::Outcome outcome = m_saveThread->takeOutcome();
    m_unsavedPhotoNames = outcome.failedNames;
    saveDataDidEnd(normalMode);
    if (!outcome.writtenPaths.isEmpty())
        LMWorkspace::instance().showFiles(outcome.writtenPaths);
}

void AppDelegate::reenableAfterSave()
{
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

void AppDelegate::uploadMessage(const QVariantList &message)
{
    const QString phase = message.value(0).toString();
    LMProgressWndController *sheet = progressWndCtr();
    if (phase == QLatin1String(kLMInitUpload)) {
        sheet->beginSheetForModalWindow(m_lumoraWnd.get(), message.value(1).toString());
    } else if (phase == QLatin1String(kLMBeginUpload)) {
        sheet->validString(message.value(1).toString(), message.value(2).toString());
    } else if (phase == QLatin1String(kLMProcessUpload)) {
        sheet->validString(message.value(1).toString(), message.value(2).toString());
        sheet->setProgress(message.value(3).toDouble());
    } else if (phase == QLatin1String(kLMEndUpload)) {
        sheet->setProgress(100.0);
        LMDialogs::instance().showNote(tr("Note"), message.value(1).toString());
        sheet->endSheet();
    }
}

void AppDelegate::cancelProgress()
{
    _userCancel = true;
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
    if (m_saveThread) {
        // Quitting during a run: the thread stops after its photo, and no event loop will
        // run what it waits for any more.
        _userCancel = true;
        m_saveThread->finishWithoutEventLoop();
        m_saveThread.reset();
    }
    delete m_saveOptionViewCtrl;
    m_saveOptionViewCtrl = nullptr;
    delete m_progressWndCtrl;
    m_progressWndCtrl = nullptr;
}
