#include "TSShareFacebookSignIn.h"

#include "TSShareLog.h"
#include "TSShareSocialConstants.h"

#include <QJsonArray>
#include <QNetworkAccessManager>
#include <QUrlQuery>

namespace {
// Error subcodes of the login status.
constexpr int kAuthorizationPending = 1349174;
constexpr int kPollingTooFast = 1349172;
constexpr int kCodeExpired = 1349152;
constexpr int kLongestPageListing = 50;

int subcodeOf(const QJsonObject &answer)
{
    return answer.value(QStringLiteral("error")).toObject().value(QStringLiteral("error_subcode")).toInt();
}

int codeOf(const QJsonObject &answer)
{
    return answer.value(QStringLiteral("error")).toObject().value(QStringLiteral("code")).toInt();
}
} // namespace

TSShareFacebookSignIn::TSShareFacebookSignIn(const TSShareSettings &settings, QString appId, QString scopes,
                                             QObject *parent)
    : QObject(parent)
    , m_settings(settings)
    , m_appId(std::move(appId))
    , m_scopes(std::move(scopes))
    , m_network(new QNetworkAccessManager(this))
{
    m_pollTimer.setSingleShot(true);
    connect(&m_pollTimer, &QTimer::timeout, this, &TSShareFacebookSignIn::poll);
}

void TSShareFacebookSignIn::start()
{
    if (m_appId.isEmpty() || m_settings.facebook.clientToken.isEmpty()
        || !TSShareSettings::isAllowedEndpoint(m_settings.facebook.graph(QStringLiteral("device/login")))) {
        qCWarning(lcTSShare) << "Facebook sign-in: no app ID or client token, or an endpoint that is neither https nor loopback";
        QTimer::singleShot(0, this, [this] { finish(vTSShareSocialErrorNotConfigured); });
        return;
    }
    post(QStringLiteral("device/login"), {{QStringLiteral("scope"), m_scopes}}, &TSShareFacebookSignIn::receiveCode);
}

void TSShareFacebookSignIn::cancel()
{
    finish(vTSShareSocialErrorCancelled);
}

void TSShareFacebookSignIn::post(const QString &path, const QList<std::pair<QString, QString>> &fields,
                                 void (TSShareFacebookSignIn::*receive)(const TSShareHttpResponse &))
{
    QNetworkRequest request = TSShareHttp::request(m_settings.facebook.graph(path));
    request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/x-www-form-urlencoded"));
    QList<std::pair<QString, QString>> all = fields;
    all.prepend({QStringLiteral("access_token"), m_appId + QLatin1Char('|') + m_settings.facebook.clientToken});
    m_reply = TSShareHttp::send(*m_network, request, "POST", TSShareHttp::formBody(all), m_settings.timeoutMs, this,
                                [this, receive](const TSShareHttpResponse &response) {
                                    if (!m_done)
                                        (this->*receive)(response);
                                });
}

void TSShareFacebookSignIn::receiveCode(const TSShareHttpResponse &response)
{
    const QJsonObject answer = response.json();
    m_deviceCode = answer.value(QStringLiteral("code")).toString();
    const QString userCode = answer.value(QStringLiteral("user_code")).toString();
    const QUrl verification(answer.value(QStringLiteral("verification_uri")).toString());
    if (!response.ok() || m_deviceCode.isEmpty() || userCode.isEmpty() || !TSShareSettings::isAllowedEndpoint(verification)) {
        qCWarning(lcTSShare) << "Facebook device login failed: status" << response.status << "network error"
                             << int(response.error) << "error code" << codeOf(answer);
        finish(TSShareHttp::failureOf(response, vTSShareSocialErrorSignInFailed));
        return;
    }
    m_deadline = QDateTime::currentDateTimeUtc().addSecs(answer.value(QStringLiteral("expires_in")).toInt(420));
    m_pollTimer.setInterval(std::max(1, answer.value(QStringLiteral("interval")).toInt(5)) * 1000);
    m_pollTimer.start();
    emit codeReady(userCode, verification);
}

void TSShareFacebookSignIn::poll()
{
    if (QDateTime::currentDateTimeUtc() >= m_deadline) {
        qCInfo(lcTSShare) << "Facebook device login: the code expired before it was entered";
        finish(vTSShareSocialErrorSignInExpired);
        return;
    }
    post(QStringLiteral("device/login_status"), {{QStringLiteral("code"), m_deviceCode}},
         &TSShareFacebookSignIn::receiveStatus);
}

void TSShareFacebookSignIn::receiveStatus(const TSShareHttpResponse &response)
{
    const QJsonObject answer = response.json();
    m_userToken = answer.value(QStringLiteral("access_token")).toString();
    if (response.ok() && !m_userToken.isEmpty()) {
        listPages(m_settings.facebook.graph(QStringLiteral("me/accounts")), 0);
        return;
    }
    const int subcode = subcodeOf(answer);
    if (subcode == kAuthorizationPending || subcode == kPollingTooFast) {
        if (subcode == kPollingTooFast)
            m_pollTimer.setInterval(m_pollTimer.interval() + 5000);
        m_pollTimer.start();
        return;
    }
    qCWarning(lcTSShare) << "Facebook device login status: status" << response.status << "network error"
                         << int(response.error) << "error code" << codeOf(answer) << "subcode" << subcode;
    finish(subcode == kCodeExpired ? vTSShareSocialErrorSignInExpired
                                   : TSShareHttp::failureOf(response, vTSShareSocialErrorSignInFailed));
}

void TSShareFacebookSignIn::listPages(const QUrl &url, int pageCount)
{
    QUrl listing = url;
    QUrlQuery query(listing);
    query.removeAllQueryItems(QStringLiteral("access_token"));
    if (!query.hasQueryItem(QStringLiteral("fields")))
        query.addQueryItem(QStringLiteral("fields"), QStringLiteral("id,name,access_token,tasks"));
    listing.setQuery(query);
    m_reply = TSShareHttp::send(*m_network, TSShareHttp::request(listing, m_userToken), "GET", {}, m_settings.timeoutMs,
                                this, [this, pageCount](const TSShareHttpResponse &response) {
                                    if (!m_done)
                                        receivePages(response, pageCount);
                                });
}

void TSShareFacebookSignIn::receivePages(const TSShareHttpResponse &response, int pageCount)
{
    const QJsonObject answer = response.json();
    if (!response.ok()) {
        qCWarning(lcTSShare) << "Facebook Pages list failed: status" << response.status << "network error"
                             << int(response.error) << "error code" << codeOf(answer);
        finish(TSShareHttp::failureOf(response, vTSShareSocialErrorSignInFailed));
        return;
    }
    for (const QJsonValue &value : answer.value(QStringLiteral("data")).toArray()) {
        const QJsonObject page = value.toObject();
        if (page.value(QStringLiteral("tasks")).toArray().contains(QStringLiteral("CREATE_CONTENT")))
            m_pages.append({page.value(QStringLiteral("id")).toString(), page.value(QStringLiteral("name")).toString(),
                            page.value(QStringLiteral("access_token")).toString()});
    }
    const QUrl next(answer.value(QStringLiteral("paging")).toObject().value(QStringLiteral("next")).toString());
    const QUrl graph = m_settings.facebook.graph(QString());
    const bool sameService = next.scheme() == graph.scheme() && next.host() == graph.host() && next.port() == graph.port();
    if (next.isValid() && !next.isEmpty() && sameService && pageCount + 1 < kLongestPageListing) {
        listPages(next, pageCount + 1);
        return;
    }
    choosePage();
}

void TSShareFacebookSignIn::choosePage()
{
    if (m_pages.isEmpty()) {
        qCWarning(lcTSShare) << "Facebook sign-in: no Page on which this account may create content";
        finish(vTSShareSocialErrorNoPage);
        return;
    }
    TSShareFacebookTokens tokens{m_userToken, m_pages.first()};
    for (const TSShareFacebookPage &page : std::as_const(m_pages)) {
        if (page.id == m_settings.facebook.pageId)
            tokens.page = page;
    }
    finish(vTSShareSocialErrorSucceed, tokens);
}

void TSShareFacebookSignIn::finish(const QString &result, const TSShareFacebookTokens &tokens)
{
    if (m_done)
        return;
    m_done = true;
    m_pollTimer.stop();
    if (m_reply)
        m_reply->abort();
    emit finished(result, tokens);
}
