#include "TSShareSocial.h"

#include "TSShareAccountsDialog.h"
#include "TSShareFacebookUploader.h"
#include "TSShareLog.h"
#include "TSShareSettings.h"
#include "TSShareSignInWindow.h"
#include "TSShareXAuth.h"
#include "TSShareXUploader.h"

#include <QApplication>
#include <QDesktopServices>
#include <QMainWindow>
#include <QNetworkAccessManager>
#include <QThread>

TSShareSocial *TSShareSocial::shareSocial()
{
    static QPointer<TSShareSocial> instance;
    if (!instance) {
        Q_ASSERT(QCoreApplication::instance() && QThread::currentThread() == QCoreApplication::instance()->thread());
        instance = new TSShareSocial;
    }
    return instance;
}

TSShareSocial::TSShareSocial()
    : QObject(QCoreApplication::instance())
    , m_store(this)
    , m_network(new QNetworkAccessManager(this))
    , m_openBrowser([](const QUrl &url) { QDesktopServices::openUrl(url); })
{
    connect(this, &TSShareSocial::xTokensRenewed, this, [this] { keep(TSShareNetwork::X); }, Qt::QueuedConnection);
    connect(this, &TSShareSocial::facebookTokenRefused, this, [this] { signOut(TSShareNetwork::Facebook); },
            Qt::QueuedConnection);
}

void TSShareSocial::setDelegate(TSShareSocialDelegate *delegate)
{
    m_delegate = delegate;
}

void TSShareSocial::setBrowserOpener(std::function<void(const QUrl &)> opener)
{
    m_openBrowser = std::move(opener);
}

TSShareSignInWindow *TSShareSocial::signInWindow() const
{
    return m_window;
}

// The application's main window, which the sign-in window is modal to; not a sheet that
// is being taken down as the sign-in window comes.
QWidget *TSShareSocial::mainWindow()
{
    for (QWidget *widget : QApplication::topLevelWidgets()) {
        if (qobject_cast<QMainWindow *>(widget) && widget->isVisible())
            return widget;
    }
    return nullptr;
}

QString TSShareSocial::account(TSShareNetwork network)
{
    return network == TSShareNetwork::X ? QStringLiteral("x") : QStringLiteral("facebook");
}

bool TSShareSocial::getAccessTokenWithParameter(const QVariantMap &parameter)
{
    bool numeric = false;
    const int type = parameter.value(kTSAccessTokenParameterSocialType).toInt(&numeric);
    if (!numeric || (type != int(TSShareNetwork::Facebook) && type != int(TSShareNetwork::X))) {
        qCWarning(lcTSShare) << "access-token request for an unknown social type";
        completeAuthentication(vTSShareSocialErrorInvalidParameter);
        return true;
    }
    if (m_requestOpen) {
        if (m_window)
            m_window->raise();
        completeAuthentication(vTSShareSocialErrorBusy);
        return true;
    }
    Request request;
    request.network = TSShareNetwork(type);
    const QString appId = parameter.value(kTSAccessTokenParameterAppID).toString();
    if (appId != vTSAccessTokenDefaultAppID)
        request.appIdOverride = appId;
    const TSShareSettings settings = TSShareSettings::load();
    const QString scope = parameter.value(kTSAccessTokenParameterScape).toString();
    if (scope.isEmpty() || scope == vTSAccessTokenScapePublishStream)
        request.scopes = request.network == TSShareNetwork::X ? settings.x.scopes : settings.facebook.scopes;
    else
        request.scopes = scope;

    const bool usable = request.network == TSShareNetwork::X ? m_tokens.x().usable() : m_tokens.facebook().usable();
    if (usable) {
        completeWithToken();
        return true;
    }
    m_requestOpen = true;
    const QString refreshToken = m_tokens.x().refreshToken;
    if (request.network == TSShareNetwork::X && !refreshToken.isEmpty())
        refreshX(request, refreshToken);
    else
        continueWithStored(request);
    return false;
}

void TSShareSocial::continueWithStored(const Request &request)
{
    m_store.read(account(request.network), [this, request](TSShareTokenStore::Outcome outcome, const QByteArray &secret) {
        if (outcome == TSShareTokenStore::Outcome::NoSecretService)
            m_noSecretService = true;
        if (outcome == TSShareTokenStore::Outcome::Done && request.network == TSShareNetwork::X) {
            const TSShareXTokens stored = TSShareXTokens::fromStored(secret);
            if (!stored.refreshToken.isEmpty()) {
                refreshX(request, stored.refreshToken);
                return;
            }
        }
        if (outcome == TSShareTokenStore::Outcome::Done && request.network == TSShareNetwork::Facebook) {
            const TSShareFacebookTokens stored = TSShareFacebookTokens::fromStored(secret);
            if (stored.usable()) {
                m_tokens.setFacebook(stored);
                completeWithToken();
                return;
            }
        }
        showSignInWindow(request);
    });
}

void TSShareSocial::refreshX(const Request &request, const QString &refreshToken)
{
    const TSShareSettings settings = TSShareSettings::load();
    const QString clientId = request.appIdOverride.isEmpty() ? settings.x.clientId : request.appIdOverride;
    if (clientId.isEmpty() || !TSShareSettings::isAllowedEndpoint(QUrl(settings.x.tokenUrl))) {
        showSignInWindow(request);
        return;
    }
    TSShareHttp::send(*m_network, TSShareXAuth::tokenRequest(settings.x), "POST",
                      TSShareXAuth::refreshBody(clientId, refreshToken), settings.timeoutMs, this,
                      [this, request](const TSShareHttpResponse &response) {
                          QString failure;
                          const TSShareXTokens tokens = TSShareXAuth::tokensOf(response, &failure);
                          if (!tokens.accessToken.isEmpty()) {
                              m_tokens.setX(tokens);
                              keep(TSShareNetwork::X);
                              completeWithToken();
                          } else if (failure == vTSShareSocialErrorNotConnectedToInternet) {
                              completeAuthentication(failure);
                          } else {
                              m_store.remove(account(TSShareNetwork::X));
                              showSignInWindow(request);
                          }
                      });
}

void TSShareSocial::showSignInWindow(const Request &request)
{
    if (m_delegate)
        m_delegate->shareSocialWillShowAuthenticationWnd(this);
    const bool sessionOnly = m_noSecretService && !m_sessionOnlyShown;
    m_sessionOnlyShown = m_sessionOnlyShown || sessionOnly;
    auto *window = new TSShareSignInWindow(request.network, TSShareSettings::load(), request.appIdOverride, request.scopes,
                                           sessionOnly, m_openBrowser, mainWindow());
    m_window = window;
    connect(window, &TSShareSignInWindow::signInFinished, this,
            [this, window](const QString &result) { signInFinished(window, result); });
    // Taken away with its parent before it finished: the sign-in was given up.
    connect(window, &QObject::destroyed, this, [this, window] {
        if (m_unfinishedWindow == window) {
            m_unfinishedWindow = nullptr;
            completeAuthentication(vTSShareSocialErrorCancelled);
        }
    });
    m_unfinishedWindow = window;
    connect(window, &TSShareSignInWindow::accountsRequested, this, [this, window] { showAccountsDialog(window); });
    connect(window, &TSShareSignInWindow::identifiersEntered, this, [](const TSShareSettings &entered) {
        TSShareSettings settings = TSShareSettings::load();
        settings.x.clientId = entered.x.clientId;
        settings.facebook.appId = entered.facebook.appId;
        settings.facebook.clientToken = entered.facebook.clientToken;
        settings.save();
    });
    window->open();
    window->begin();
}

void TSShareSocial::signInFinished(TSShareSignInWindow *window, const QString &result)
{
    m_unfinishedWindow = nullptr;
    if (result == vTSShareSocialErrorSucceed) {
        if (window->network() == TSShareNetwork::X) {
            m_tokens.setX(window->xTokens());
        } else {
            const TSShareFacebookTokens tokens = window->facebookTokens();
            m_tokens.setFacebook(tokens);
            m_pages = window->facebookPages();
            TSShareSettings settings = TSShareSettings::load();
            settings.facebook.pageId = tokens.page.id;
            settings.facebook.pageName = tokens.page.name;
            settings.save();
        }
        keep(window->network());
    } else {
        qCInfo(lcTSShare) << "sign-in ended without access:" << result;
    }
    window->deleteLater();
    completeAuthentication(result);
}

void TSShareSocial::keep(TSShareNetwork network)
{
    const QByteArray secret = network == TSShareNetwork::X ? m_tokens.x().stored() : m_tokens.facebook().stored();
    m_store.write(account(network), secret, [this](TSShareTokenStore::Outcome outcome) {
        if (outcome == TSShareTokenStore::Outcome::NoSecretService)
            m_noSecretService = true;
    });
}

void TSShareSocial::completeWithToken()
{
    m_requestOpen = false;
    QMetaObject::invokeMethod(this, [this] {
        if (m_delegate)
            m_delegate->shareSocialGetAccessTokenComplete(this, {{kTSAccessTokenValid, true}});
    }, Qt::QueuedConnection);
}

void TSShareSocial::completeAuthentication(const QString &result)
{
    m_requestOpen = m_requestOpen && result == vTSShareSocialErrorBusy;
    const QVariantMap answer{{kTSAccessTokenValid, result == vTSShareSocialErrorSucceed},
                             {kTSShareSocialErrorDescription, result}};
    QMetaObject::invokeMethod(this, [this, answer] {
        if (m_delegate)
            m_delegate->shareSocialAuthenticationComplete(this, answer);
    }, Qt::QueuedConnection);
}

QString TSShareSocial::uploadNSImage(const QImage &image, int toSocial)
{
    if (image.isNull()) {
        qCWarning(lcTSShare) << "upload of an empty image refused";
        return vTSShareSocialErrorUploadFailed;
    }
    const TSShareSettings settings = TSShareSettings::load();
    if (toSocial == int(TSShareNetwork::X)) {
        TSShareXUploader uploader(settings, m_tokens, [this](const TSShareXTokens &) { emit xTokensRenewed(); });
        return uploader.upload(image);
    }
    if (toSocial == int(TSShareNetwork::Facebook)) {
        TSShareFacebookUploader uploader(settings, m_tokens, [this] { emit facebookTokenRefused(); });
        return uploader.upload(image);
    }
    return vTSShareSocialErrorInvalidParameter;
}

bool TSShareSocial::isSignedIn(TSShareNetwork network) const
{
    if (network == TSShareNetwork::X) {
        const TSShareXTokens tokens = m_tokens.x();
        return !tokens.accessToken.isEmpty() || !tokens.refreshToken.isEmpty();
    }
    return m_tokens.facebook().usable();
}

void TSShareSocial::signOut(TSShareNetwork network)
{
    if (network == TSShareNetwork::X) {
        m_tokens.setX({});
    } else {
        m_tokens.setFacebook({});
        m_pages.clear();
    }
    m_store.remove(account(network));
}

TSShareAccountsDialog *TSShareSocial::showAccountsDialog(QWidget *parent)
{
    const TSShareAccountsDialog::Accounts accounts{isSignedIn(TSShareNetwork::X), isSignedIn(TSShareNetwork::Facebook), m_pages};
    auto *dialog = new TSShareAccountsDialog(TSShareSettings::load(), accounts, parent);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    connect(dialog, &TSShareAccountsDialog::signOutRequested, this, &TSShareSocial::signOut);
    connect(dialog, &QDialog::accepted, this, [this, dialog] {
        const TSShareSettings settings = dialog->settings();
        settings.save();
        chooseFacebookPage(settings);
    });
    dialog->open();
    return dialog;
}

// A Page chosen in the accounts dialog: its token is at hand when the Page was listed at
// this run's sign-in; otherwise the next share signs in again to reach it.
void TSShareSocial::chooseFacebookPage(const TSShareSettings &settings)
{
    TSShareFacebookTokens tokens = m_tokens.facebook();
    if (settings.facebook.pageId.isEmpty() || !tokens.usable() || tokens.page.id == settings.facebook.pageId)
        return;
    for (const TSShareFacebookPage &page : std::as_const(m_pages)) {
        if (page.id == settings.facebook.pageId) {
            tokens.page = page;
            m_tokens.setFacebook(tokens);
            keep(TSShareNetwork::Facebook);
            return;
        }
    }
    signOut(TSShareNetwork::Facebook);
}
