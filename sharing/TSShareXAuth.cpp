#include "TSShareXAuth.h"

#include "TSShareLog.h"
#include "TSShareSocialConstants.h"


namespace TSShareXAuth {

QUrl authorizeUrl(const TSShareSettings::X &x, const QString &clientId, const QString &scopes,
                  const QByteArray &challenge, const QByteArray &state)
{
    QUrl url(x.authorizeUrl);
    const QByteArray fields = TSShareHttp::formBody({{QStringLiteral("response_type"), QStringLiteral("code")},
                                                     {QStringLiteral("client_id"), clientId},
                                                     {QStringLiteral("redirect_uri"), x.callbackUrl().toString()},
                                                     {QStringLiteral("scope"), scopes},
                                                     {QStringLiteral("state"), QString::fromLatin1(state)},
                                                     {QStringLiteral("code_challenge"), QString::fromLatin1(challenge)},
                                                     {QStringLiteral("code_challenge_method"), QStringLiteral("S256")}});
    const QString existing = url.query(QUrl::FullyEncoded);
    url.setQuery((existing.isEmpty() ? QString() : existing + QLatin1Char('&')) + QString::fromLatin1(fields));
    return url;
}

QNetworkRequest tokenRequest(const TSShareSettings::X &x)
{
    QNetworkRequest request = TSShareHttp::request(QUrl(x.tokenUrl));
    request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/x-www-form-urlencoded"));
    return request;
}

QByteArray codeExchangeBody(const TSShareSettings::X &x, const QString &clientId, const QString &code,
                            const QByteArray &verifier)
{
    return TSShareHttp::formBody({{QStringLiteral("grant_type"), QStringLiteral("authorization_code")},
                                  {QStringLiteral("code"), code},
                                  {QStringLiteral("redirect_uri"), x.callbackUrl().toString()},
                                  {QStringLiteral("client_id"), clientId},
                                  {QStringLiteral("code_verifier"), QString::fromLatin1(verifier)}});
}

QByteArray refreshBody(const QString &clientId, const QString &refreshToken)
{
    return TSShareHttp::formBody({{QStringLiteral("grant_type"), QStringLiteral("refresh_token")},
                                  {QStringLiteral("refresh_token"), refreshToken},
                                  {QStringLiteral("client_id"), clientId}});
}

TSShareXTokens tokensOf(const TSShareHttpResponse &response, QString *failure)
{
    const QJsonObject answer = response.json();
    TSShareXTokens tokens;
    tokens.accessToken = answer.value(QStringLiteral("access_token")).toString();
    tokens.refreshToken = answer.value(QStringLiteral("refresh_token")).toString();
    const int lifetime = answer.value(QStringLiteral("expires_in")).toInt(7200);
    tokens.expiry = QDateTime::currentDateTimeUtc().addSecs(lifetime);
    if (response.ok() && !tokens.accessToken.isEmpty())
        return tokens;
    qCWarning(lcTSShare) << "X token request failed: status" << response.status << "network error" << int(response.error)
                         << "error" << answer.value(QStringLiteral("error")).toString().left(64);
    *failure = TSShareHttp::failureOf(response, vTSShareSocialErrorSignInFailed);
    return {};
}

TSShareXTokens refreshAndWait(QNetworkAccessManager &manager, const TSShareSettings &settings,
                              const QString &refreshToken, QString *failure)
{
    if (!TSShareSettings::isAllowedEndpoint(QUrl(settings.x.tokenUrl))) {
        *failure = vTSShareSocialErrorNotConfigured;
        return {};
    }
    const TSShareHttpResponse response = TSShareHttp::sendAndWait(
        manager, tokenRequest(settings.x), "POST", refreshBody(settings.x.clientId, refreshToken), settings.timeoutMs);
    return tokensOf(response, failure);
}

} // namespace TSShareXAuth
