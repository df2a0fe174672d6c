#pragma once

#include "TSShareHttp.h"
#include "TSShareSettings.h"
#include "TSShareTokens.h"

// The token requests of X's OAuth 2.0 flow for a public client (no secret): the code
// exchange with its PKCE verifier, and the refresh.
namespace TSShareXAuth {

QUrl authorizeUrl(const TSShareSettings::X &x, const QString &clientId, const QString &scopes,
                  const QByteArray &challenge, const QByteArray &state);
QNetworkRequest tokenRequest(const TSShareSettings::X &x);
QByteArray codeExchangeBody(const TSShareSettings::X &x, const QString &clientId, const QString &code,
                            const QByteArray &verifier);
QByteArray refreshBody(const QString &clientId, const QString &refreshToken);

// The tokens of a token-endpoint answer; on failure, empty tokens and failure set.
TSShareXTokens tokensOf(const TSShareHttpResponse &response, QString *failure);

// Refreshes tokens and waits for the answer (the upload thread).
TSShareXTokens refreshAndWait(QNetworkAccessManager &manager, const TSShareSettings &settings,
                              const QString &refreshToken, QString *failure);

} // namespace TSShareXAuth
