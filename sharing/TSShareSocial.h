#pragma once

#include "TSShareNetwork.h"
#include "TSShareSocialConstants.h"
#include "TSShareSocialDelegate.h"
#include "TSShareTokenStore.h"
#include "TSShareTokens.h"

#include <QImage>
#include <QObject>
#include <QPointer>
#include <QVariantMap>
#include <functional>

class QNetworkAccessManager;
class QWidget;
class TSShareAccountsDialog;
struct TSShareSettings;
class TSShareSignInWindow;

// The sharing component: obtains access to a Facebook Page or to X and uploads photos
// there. One shared instance, made on the main thread; every call but uploadNSImage is
// made on the main thread, and the delegate is told on the main thread.
class TSShareSocial : public QObject
{
    Q_OBJECT

public:
    static TSShareSocial *shareSocial();

    void setDelegate(TSShareSocialDelegate *delegate);

    // kTSAccessTokenParameterSocialType (0 Facebook, 1 X), kTSAccessTokenParameterAppID and
    // kTSAccessTokenParameterScape. False: access is being obtained and a callback follows;
    // true: no waiting is needed, and a callback still follows.
    bool getAccessTokenWithParameter(const QVariantMap &parameter);

    // Uploads one composed photo (toSocial: 1 X, 0 Facebook) and returns when the upload
    // has ended: vTSShareSocialErrorSucceed or the failure. Blocks its calling thread;
    // never call it on the main thread.
    QString uploadNSImage(const QImage &image, int toSocial);

    // The "Sharing Accounts" dialog, opened window-modal over parent; it deletes itself.
    TSShareAccountsDialog *showAccountsDialog(QWidget *parent = nullptr);
    bool isSignedIn(TSShareNetwork network) const;
    void signOut(TSShareNetwork network);

    // Opens pages in the user's browser (the desktop's default; replaceable in tests).
    void setBrowserOpener(std::function<void(const QUrl &)> opener);
    // The sign-in window while one is open.
    TSShareSignInWindow *signInWindow() const;

signals:
    // From the upload thread, queued to the main thread: X's tokens were renewed (to be
    // kept), or the Page token was refused (sign out).
    void xTokensRenewed();
    void facebookTokenRefused();

private:
    struct Request {
        TSShareNetwork network = TSShareNetwork::Facebook;
        QString appIdOverride; // empty: the identifiers of the accounts settings
        QString scopes;
    };

    TSShareSocial();

    void continueWithStored(const Request &request);
    // Renews X tokens from a refresh token (of this run, or kept by the secret service).
    void refreshX(const Request &request, const QString &refreshToken);
    void showSignInWindow(const Request &request);
    void signInFinished(TSShareSignInWindow *window, const QString &result);
    void keep(TSShareNetwork network);
    void chooseFacebookPage(const TSShareSettings &settings);
    void completeWithToken();
    void completeAuthentication(const QString &result);
    static QString account(TSShareNetwork network);
    static QWidget *mainWindow();

    TSShareSocialDelegate *m_delegate = nullptr;
    TSShareTokens m_tokens;
    TSShareTokenStore m_store;
    QNetworkAccessManager *m_network;
    std::function<void(const QUrl &)> m_openBrowser;
    QPointer<TSShareSignInWindow> m_window;
    const QObject *m_unfinishedWindow = nullptr; // compared only, never used
    QList<TSShareFacebookPage> m_pages;
    bool m_requestOpen = false;
    bool m_noSecretService = false;
    bool m_sessionOnlyShown = false;
};
