#pragma once

#include <QByteArray>
#include <QHash>
#include <QJsonObject>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QUrl>
#include <functional>

class QNetworkAccessManager;
class QObject;

// The answer to one request: its status (0 when no server answered), the transport error,
// the body and the headers (names in lower case).
struct TSShareHttpResponse {
    int status = 0;
    QNetworkReply::NetworkError error = QNetworkReply::NoError;
    bool timedOut = false;
    QByteArray body;
    QHash<QByteArray, QByteArray> headers;

    bool ok() const { return status >= 200 && status < 300; }
    QJsonObject json() const;
    // Nothing answered because the network or the host could not be reached.
    bool notConnected() const;
};

// Requests of the component: TLS checks on, no redirects followed (a bearer token never
// travels on), a time-out on every request.
namespace TSShareHttp {

QNetworkRequest request(const QUrl &url, const QString &bearerToken = QString());
QByteArray formBody(const QList<std::pair<QString, QString>> &fields);

// Sends one request; done is called once, in context's thread, unless context is gone.
// Returns the reply so that the caller can abort it (it deletes itself).
QNetworkReply *send(QNetworkAccessManager &manager, QNetworkRequest request, const QByteArray &verb,
                    const QByteArray &body, int timeoutMs, QObject *context,
                    std::function<void(const TSShareHttpResponse &)> done);

// Sends one request and waits for its answer in a local event loop.
TSShareHttpResponse sendAndWait(QNetworkAccessManager &manager, const QNetworkRequest &request,
                                const QByteArray &verb, const QByteArray &body, int timeoutMs);

// As sendAndWait; a 429 answer whose limit resets within longestWaitSeconds (by its
// x-rate-limit-reset or retry-after header) is waited out and the request sent once more.
TSShareHttpResponse sendAndWaitThrottled(QNetworkAccessManager &manager, const QNetworkRequest &request,
                                         const QByteArray &verb, const QByteArray &body, int timeoutMs,
                                         int longestWaitSeconds);

// Seconds until a 429 answer's limit resets, or -1 when it does not say.
qint64 secondsUntilReset(const TSShareHttpResponse &response);

// The result constant for a request that failed: not connected, timed out, or fallback.
QString failureOf(const TSShareHttpResponse &response, const QString &fallback);

} // namespace TSShareHttp
