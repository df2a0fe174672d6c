#pragma once

#include "LMPhotoRun.h"
#include "TSShareSocialDelegate.h"

#include <QImage>
#include <QObject>
#include <QPointer>
#include <QVariantMap>
#include <functional>
#include <memory>

class QAction;
class QMenu;
class QWidget;
class TSShareSocial;
class LMConnectingWndController;
class LMImageBrowserView;
class LMMainWindow;
class LMPhotoDocument;
class LMProgressWndController;
class LMSaveOptionViewController;

// The application's two runs over the photo list, each under the progress sheet: the
// batch save into a folder and the upload to a social network. For the upload it asks
// the sharing component for access (showing the connecting sheet while it waits), follows
// the component's callbacks and uploads every photo of the list on the run's thread. The
// save-and-share menu items are off from a run's start until its end, whatever the end.
class LMRunFlow : public QObject, public TSShareSocialDelegate
{
    Q_OBJECT

public:
    // What the flows use of the application.
    struct Host {
        LMMainWindow *window = nullptr;
        LMPhotoDocument *document = nullptr;
        LMImageBrowserView *strip = nullptr; // its selection chooses the photos saved
        QMenu *mainMenuShare = nullptr;      // the main menu's Share submenu
        std::function<void(bool)> setSaveAndShareEnabled;
        std::function<void(bool)> setNeedsSaving;
        std::function<void()> markSaved;
        std::function<void()> closeWindow;
        // Tells in the status bar what a save did, with a way to open its folder.
        std::function<void(const QString &text, const QString &folder)> showNotice;
    };
    // Asks for access to a network: getAccessTokenWithParameter of the sharing component.
    using AccessRequest = std::function<bool(const QVariantMap &parameter)>;
    // Uploads one composed photo (toSocial 1 X, 0 Facebook) and returns the component's
    // result; called on the run's thread.
    using Uploader = std::function<QString(const QImage &photo, int toSocial)>;

    // Tags of the network items: the Share button's pop-up and the main menu's submenu.
    static constexpr int kPopUpFacebookTag = 1000;
    static constexpr int kPopUpXTag = 1001;
    static constexpr int kMenuFacebookTag = 1002;
    static constexpr int kMenuXTag = 1003;

    explicit LMRunFlow(Host host, QObject *parent = nullptr);
    // Ends a run still going (its photos in hand are finished first).
    ~LMRunFlow() override;

    // Batch save -------------------------------------------------------------------------
    // normalMode false: the closing mode of the unsaved-work alert, which closes the window
    // when the save ends or its folder panel is cancelled.
    void saveFromClickSaveBtn(bool normalMode);
    void saveDataDidEnd(bool normalMode);
    // Turns a run's event into a change of the progress sheet.
    void uploadMessage(const LMPhotoRunEvent &event);
    void cancelProgress();
    LMSaveOptionViewController *saveOptionViewCtr();
    LMProgressWndController *progressWndCtr();

    // Share --------------------------------------------------------------------------------
    // Pops up the network menu with its first item at the button's origin.
    void sharePhotos(QWidget *button);
    // A network item of the pop-up or of the Share submenu: asks for access to it.
    void sharePhotoToSocialNetwork(QAction *item);
    // TSShareSocialDelegate: how the access request ends.
    void shareSocialGetAccessTokenComplete(TSShareSocial *shareSocial, const QVariantMap &result) override;
    void shareSocialWillShowAuthenticationWnd(TSShareSocial *shareSocial) override;
    void shareSocialAuthenticationComplete(TSShareSocial *shareSocial, const QVariantMap &result) override;
    // The Sharing Accounts dialog of the sharing component.
    void showSharingAccounts();

    QMenu *shareMenu() const { return m_shareMenu; }
    LMConnectingWndController *connectingProgressWndCtr();
    int shareType() const { return m_shareType; }
    qint64 selectSocialIndex() const { return m_selectSocialIndex; }
    // Replace the sharing component's calls (tests).
    void setAccessRequest(AccessRequest request) { m_accessRequest = std::move(request); }
    void setUploader(Uploader uploader) { m_uploader = std::move(uploader); }

private:
    void makeShareMenu();
    void startSaveRun(const QString &folder, bool normalMode);
    // On the main thread while the run waits: the end of the run with its summary, then
    // the menus enabled again.
    void saveRunEnded(const LMPhotoRun::Summary &summary, bool normalMode, const QString &folder);
    void uploadPhotos();
    // The access request has ended without an upload: the menus come back.
    void endShareWithoutUpload();
    // Every photo of the list as the run's workers see it, copied on the main thread;
    // longEdge 0 keeps each photo's full size.
    QList<LMRunPhoto> runPhotos(int longEdge = 0) const;

    Host m_host;
    QPointer<TSShareSocial> m_share;
    LMSaveOptionViewController *m_saveOptionViewCtrl = nullptr; // owned
    LMProgressWndController *m_progressWndCtrl = nullptr;       // owned
    LMConnectingWndController *m_connectingWndCtrl = nullptr;   // owned by the main window
    QMenu *m_shareMenu = nullptr;                               // owned by the main window
    // The last run, kept until the next one; it runs on a thread of its own.
    std::unique_ptr<LMPhotoRun> m_photoRun;
    // Photos of the save that ended whose files could not be written.
    QStringList m_unsavedPhotoNames;

    qint32 m_shareType = 0;         // 0 Facebook, 1 X
    qint64 m_selectSocialIndex = 0; // the item's position in its menu: the social type
    // Between the access request and the callback that ends it; callbacks at other times
    // (a sign-in from the accounts dialog) start nothing.
    bool m_awaitingAccess = false;
    AccessRequest m_accessRequest;
    Uploader m_uploader;
};
