#include "LMRunFlow.h"

#include "LMBatchSave.h"
#include "LMConnectingWndController.h"
#include "LMDialogs.h"
#include "LMImageBrowserView.h"
#include "LMMainWindow.h"
#include "LMPhotoDocument.h"
#include "LMPhotoSnapshot.h"
#include "LMPhotoUpload.h"
#include "LMProgressWndController.h"
#include "LMRunPhaseText.h"
#include "LMRunPhoto.h"
#include "LMSaveOptionViewController.h"
#include "LMSaveOutcomeText.h"
#include "LMWorkspace.h"
#include "TSShareSocial.h"

#include <QAction>
#include <QMenu>
#include <QMetaObject>

LMRunFlow::LMRunFlow(Host host, QObject *parent)
    : QObject(parent)
    , m_host(std::move(host))
    , m_share(TSShareSocial::shareSocial())
    , m_accessRequest([share = m_share](const QVariantMap &parameter) {
        return share && share->getAccessTokenWithParameter(parameter);
    })
    // The component is reached through the pointer taken here, on the main thread.
    , m_uploader([share = m_share.data()](const QImage &photo, int toSocial) {
        return share->uploadNSImage(photo, toSocial);
    })
{
    // The component tells this flow how access requests end, from start-up on.
    m_share->setDelegate(this);
    makeShareMenu();
}

LMRunFlow::~LMRunFlow()
{
    // Quitting during a run: it stops after the photos in hand, and no event loop will run
    // what it waits for any more.
    if (m_share)
        m_share->setDelegate(nullptr);
    m_photoRun.reset();
    delete m_saveOptionViewCtrl;
    delete m_progressWndCtrl;
}

void LMRunFlow::makeShareMenu()
{
    m_shareMenu = new QMenu(m_host.window);
    m_shareMenu->setObjectName(QStringLiteral("m_shareMenu"));
    m_shareMenu->setAccessibleName(tr("Share to"));
    m_shareMenu->setToolTipsVisible(true);
    const struct {
        const char *name;
        QString text;
        QString toolTip;
        int tag;
    } items[] = {
        {"m_shareMenuFacebookItem", tr("Facebook…"), tr("Upload the watermarked photos to a Facebook Page"),
         kPopUpFacebookTag},
        {"m_shareMenuXItem", tr("X…"), tr("Upload the watermarked photos to X"), kPopUpXTag},
    };
    for (const auto &entry : items) {
        QAction *item = m_shareMenu->addAction(entry.text);
        item->setObjectName(QLatin1String(entry.name));
        item->setToolTip(entry.toolTip);
        item->setProperty("tag", entry.tag);
        connect(item, &QAction::triggered, this, [this, item] { sharePhotoToSocialNetwork(item); });
    }
}

// Batch save ----------------------------------------------------------------------------

void LMRunFlow::saveFromClickSaveBtn(bool normalMode)
{
    m_host.setSaveAndShareEnabled(false);
    saveOptionViewCtr()->setPhotoCounts(m_host.document->count(), m_host.strip->selectionIndexes().size());
    LMDialogs::instance().beginChooseFolder(
        m_host.window, tr("Save"), saveOptionViewCtr(), [this, normalMode](int result, const QString &folder) {
            if (result == LMDialogs::PanelOK && !folder.isEmpty()) {
                startSaveRun(folder, normalMode);
            } else if (normalMode) {
                m_host.setSaveAndShareEnabled(true);
            } else {
                m_host.setNeedsSaving(false);
                QMetaObject::invokeMethod(this, [this] { m_host.closeWindow(); }, Qt::QueuedConnection);
            }
        });
}

QList<LMRunPhoto> LMRunFlow::runPhotos(int longEdge) const
{
    // Everything the run reads is copied here, while the main thread owns it.
    QList<LMRunPhoto> photos;
    photos.reserve(m_host.document->count());
    for (qint64 i = 0; i < m_host.document->count(); ++i)
        photos.append(LMRunPhoto::fromSnapshot(m_host.document->photo(i)->snapshotForSave(i + 1), longEdge));
    return photos;
}

void LMRunFlow::startSaveRun(const QString &folder, bool normalMode)
{
    LMSaveOptionViewController *optionsView = saveOptionViewCtr();
    optionsView->storeChoices();
    const LMSaveOptions options = optionsView->saveOptions();
    auto save = std::make_shared<LMBatchSave>(
        folder, options, optionsView->savesSelectedOnly() ? m_host.strip->selectionIndexes() : QList<qint64>());
    m_photoRun = std::make_unique<LMPhotoRun>(runPhotos(options.longEdge));
    m_photoRun->start(
        save, this,
        [this](const LMPhotoRunEvent &event) {
            // The save's sheet closes through saveDataDidEnd, without the upload's note.
            if (event.phase != LMPhotoRunEvent::Phase::End)
                uploadMessage(event);
        },
        [this, normalMode, folder](const LMPhotoRun::Summary &summary) { saveRunEnded(summary, normalMode, folder); });
}

void LMRunFlow::saveRunEnded(const LMPhotoRun::Summary &summary, bool normalMode, const QString &folder)
{
    m_unsavedPhotoNames = LMSaveOutcomeText::failureLines(summary);
    m_host.showNotice(LMSaveOutcomeText::statusText(summary, folder), folder);
    saveDataDidEnd(normalMode);
    if (!summary.outputs.isEmpty())
        LMWorkspace::instance().showFiles(summary.outputs);
    m_host.setSaveAndShareEnabled(true);
    m_host.markSaved();
}

void LMRunFlow::saveDataDidEnd(bool normalMode)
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
        m_host.markSaved();
        m_host.closeWindow();
    }
}

void LMRunFlow::uploadMessage(const LMPhotoRunEvent &event)
{
    LMProgressWndController *sheet = progressWndCtr();
    const QString text = LMRunPhaseText::text(event);
    switch (event.phase) {
    case LMPhotoRunEvent::Phase::Init:
        sheet->setStoppingText(event.activity == LMPhotoRunEvent::Activity::Uploading ? tr(kLMStoppingUploadText)
                                                                                      : tr(kLMStoppingText));
        sheet->beginSheetForModalWindow(m_host.window, text);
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

void LMRunFlow::cancelProgress()
{
    if (m_photoRun)
        m_photoRun->cancel();
}

LMSaveOptionViewController *LMRunFlow::saveOptionViewCtr()
{
    if (!m_saveOptionViewCtrl)
        m_saveOptionViewCtrl = new LMSaveOptionViewController();
    return m_saveOptionViewCtrl;
}

LMProgressWndController *LMRunFlow::progressWndCtr()
{
    if (!m_progressWndCtrl) {
        m_progressWndCtrl = new LMProgressWndController(m_host.window);
        connect(m_progressWndCtrl, &LMProgressWndController::LMCancelProgress, this, &LMRunFlow::cancelProgress);
    }
    return m_progressWndCtrl;
}

// Share ------------------------------------------------------------------------------------

void LMRunFlow::sharePhotos(QWidget *button)
{
    if (!button || m_shareMenu->actions().isEmpty())
        return;
    m_shareMenu->popup(button->mapToGlobal(QPoint(0, 0)), m_shareMenu->actions().constFirst());
}

void LMRunFlow::sharePhotoToSocialNetwork(QAction *item)
{
    const int tag = item->property("tag").toInt();
    if (tag < kPopUpFacebookTag || tag > kMenuXTag)
        return;
    m_host.setSaveAndShareEnabled(false);
    const bool fromPopUp = tag == kPopUpFacebookTag || tag == kPopUpXTag;
    QMenu *menu = fromPopUp ? m_shareMenu : m_host.mainMenuShare;
    m_selectSocialIndex = menu ? menu->actions().indexOf(item) : -1;
    m_shareType = (tag == kPopUpFacebookTag || tag == kMenuFacebookTag) ? 0 : 1;
    m_awaitingAccess = true;
    const bool answered = m_accessRequest({{kTSAccessTokenParameterSocialType, m_selectSocialIndex},
                                           {kTSAccessTokenParameterAppID, vTSAccessTokenDefaultAppID},
                                           {kTSAccessTokenParameterScape, vTSAccessTokenScapePublishStream}});
    // A callback may already have ended the request.
    if (!answered && m_awaitingAccess)
        connectingProgressWndCtr()->beginSheetForModalWindow(m_host.window);
}

void LMRunFlow::shareSocialGetAccessTokenComplete(TSShareSocial *, const QVariantMap &result)
{
    connectingProgressWndCtr()->endSheet();
    if (!m_awaitingAccess)
        return;
    if (result.value(kTSAccessTokenValid).toBool())
        uploadPhotos();
    else
        endShareWithoutUpload();
}

void LMRunFlow::shareSocialWillShowAuthenticationWnd(TSShareSocial *)
{
    connectingProgressWndCtr()->endSheet();
}

void LMRunFlow::shareSocialAuthenticationComplete(TSShareSocial *, const QVariantMap &result)
{
    connectingProgressWndCtr()->endSheet();
    if (!m_awaitingAccess)
        return;
    if (result.value(kTSAccessTokenValid).toBool()) {
        uploadPhotos();
        return;
    }
    if (result.value(kTSShareSocialErrorDescription).toString() != vTSShareSocialErrorCancelled) {
        LMDialogs::Alert alert;
        alert.title = tr("Error");
        alert.message = tr("Network connection error. Please make sure your computer is properly connected to the "
                           "Internet.");
        alert.defaultButton = tr("OK");
        LMDialogs::instance().runModalAlert(alert);
    }
    endShareWithoutUpload();
}

void LMRunFlow::endShareWithoutUpload()
{
    m_awaitingAccess = false;
    m_host.setSaveAndShareEnabled(true);
}

void LMRunFlow::uploadPhotos()
{
    m_awaitingAccess = false;
    const int toSocial = m_shareType == 1 ? 1 : 0;
    auto upload = std::make_shared<LMPhotoUpload>([uploader = m_uploader, toSocial](const QImage &photo) {
        const QString result = uploader(photo, toSocial);
        return result.isEmpty() || result == vTSShareSocialErrorSucceed;
    });
    m_photoRun = std::make_unique<LMPhotoRun>(runPhotos());
    // One photo after another: a photo is composed only once the one before has been sent,
    // so Cancel stops before the next photo, and none composed ahead goes out after it.
    LMOrderedWorkers::Limits limits = LMPhotoRun::defaultLimits();
    limits.workers = 1;
    m_photoRun->setLimits(limits);
    m_photoRun->start(
        upload, this, [this](const LMPhotoRunEvent &event) { uploadMessage(event); },
        [this](const LMPhotoRun::Summary &) { m_host.setSaveAndShareEnabled(true); });
}

LMConnectingWndController *LMRunFlow::connectingProgressWndCtr()
{
    if (!m_connectingWndCtrl) {
        m_connectingWndCtrl = new LMConnectingWndController(m_host.window);
        m_connectingWndCtrl->setProgressIndeterminate(true);
    }
    return m_connectingWndCtrl;
}

void LMRunFlow::showSharingAccounts()
{
    if (m_share)
        m_share->showAccountsDialog(m_host.window);
}
