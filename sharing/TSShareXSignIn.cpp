#include "TSShareXSignIn.h"

#include "TSShareLog.h"
#include "TSShareSocialConstants.h"
#include "TSShareXAuth.h"

#include <QNetworkAccessManager>
#include <QTimer>

TSShareXSignIn::TSShareXSignIn(const TSShareSettings &settings, QString clientId, QString scopes,
                               std::function<void(const QUrl &)> openBrowser, QObject *parent)
    : QObject(parent)
    , m_settings(settings)
    , m_clientId(std::move(clientId))
    , m_scopes(std::move(scopes))
    , m_openBrowser(std::move(openBrowser))
    , m_network(new QNetworkAccessManager(this))
{
    connect(&m_listener, &TSShareLoopbackListener::callbackReceived, this, &TSShareXSignIn::receiveCallback);
}

void TSShareXSignIn::start()
{
    const TSShareSettings::X &x = m_settings.x;
    if (m_clientId.isEmpty() || !TSShareSettings::isAllowedEndpoint(QUrl(x.authorizeUrl))
        || !TSShareSettings::isAllowedEndpoint(QUrl(x.tokenUrl))) {
        qCWarning(lcTSShare) << "X sign-in: no client ID or an endpoint that is neither https nor loopback";
        QTimer::singleShot(0, this, [this] { finish(vTSShareSocialErrorNotConfigured); });
        return;
    }
    if (x.callbackPort < 1 || x.callbackPort > 65535 || !m_listener.listen(quint16(x.callbackPort))) {
        QTimer::singleShot(0, this, [this] { finish(vTSShareSocialErrorSignInFailed); });
        return;
    }
    m_pkce = TSSharePkce::generate();
    openBrowserAgain();
}

void TSShareXSignIn::openBrowserAgain()
{
    if (m_listener.isListening())
        m_openBrowser(TSShareXAuth::authorizeUrl(m_settings.x, m_clientId, m_scopes, m_pkce.challenge, m_pkce.state));
}

void TSShareXSignIn::cancel()
{
    finish(vTSShareSocialErrorCancelled);
}

void TSShareXSignIn::receiveCallback(const QUrlQuery &query)
{
    if (m_done)
        return;
    const QString state = query.queryItemValue(QStringLiteral("state"), QUrl::FullyDecoded);
    if (state != QString::fromLatin1(m_pkce.state)) {
        qCWarning(lcTSShare) << "X sign-in: the redirect carries another state; refused";
        finish(vTSShareSocialErrorSignInFailed);
        return;
    }
    const QString error = query.queryItemValue(QStringLiteral("error"), QUrl::FullyDecoded);
    if (error == QLatin1String("access_denied")) {
        qCInfo(lcTSShare) << "X sign-in: declined in the browser";
        finish(vTSShareSocialErrorCancelled);
        return;
    }
    const QString code = query.queryItemValue(QStringLiteral("code"), QUrl::FullyDecoded);
    if (!error.isEmpty() || code.isEmpty()) {
        qCWarning(lcTSShare) << "X sign-in: the redirect carries no code, error" << error.left(64);
        finish(vTSShareSocialErrorSignInFailed);
        return;
    }
    exchangeCode(code);
}

void TSShareXSignIn::exchangeCode(const QString &code)
{
    m_reply = TSShareHttp::send(*m_network, TSShareXAuth::tokenRequest(m_settings.x), "POST",
                                TSShareXAuth::codeExchangeBody(m_settings.x, m_clientId, code, m_pkce.verifier),
                                m_settings.timeoutMs, this, [this](const TSShareHttpResponse &response) {
                                    QString failure;
                                    const TSShareXTokens tokens = TSShareXAuth::tokensOf(response, &failure);
                                    finish(failure.isEmpty() ? vTSShareSocialErrorSucceed : failure, tokens);
                                });
}

void TSShareXSignIn::finish(const QString &result, const TSShareXTokens &tokens)
{
    if (m_done)
        return;
    m_done = true;
    m_listener.close();
    if (m_reply)
        m_reply->abort();
    emit finished(result, tokens);
}
