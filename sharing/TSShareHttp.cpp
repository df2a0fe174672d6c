#include "TSShareHttp.h"

#include "TSShareLog.h"
#include "TSShareSocialConstants.h"

#include <QDateTime>
#include <QThread>

#include <QEventLoop>
#include <QJsonDocument>
#include <QNetworkAccessManager>
#include <QPointer>
#include <QUrlQuery>

QJsonObject TSShareHttpResponse::json() const
{
    return QJsonDocument::fromJson(body).object();
}

bool TSShareHttpResponse::notConnected() const
{
    if (status != 0)
        return false;
    switch (error) {
    case QNetworkReply::ConnectionRefusedError:
    case QNetworkReply::RemoteHostClosedError:
    case QNetworkReply::HostNotFoundError:
    case QNetworkReply::TemporaryNetworkFailureError:
    case QNetworkReply::NetworkSessionFailedError:
    case QNetworkReply::UnknownNetworkError:
    case QNetworkReply::ProxyConnectionRefusedError:
    case QNetworkReply::ProxyNotFoundError:
        return true;
    default:
        return false;
    }
}

namespace TSShareHttp {

QNetworkRequest request(const QUrl &url, const QString &bearerToken)
{
    QNetworkRequest request(url);
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    request.setHeader(QNetworkRequest::UserAgentHeader, QByteArrayLiteral("Lumora"));
    if (!bearerToken.isEmpty())
        request.setRawHeader("Authorization", "Bearer " + bearerToken.toUtf8());
    return request;
}

QByteArray formBody(const QList<std::pair<QString, QString>> &fields)
{
    QByteArray body;
    for (const auto &[name, value] : fields) {
        if (!body.isEmpty())
            body += '&';
        body += QUrl::toPercentEncoding(name) + '=' + QUrl::toPercentEncoding(value);
    }
    return body;
}

namespace {

TSShareHttpResponse responseOf(QNetworkReply *reply)
{
    TSShareHttpResponse response;
    response.status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    response.error = reply->error();
    response.timedOut = reply->error() == QNetworkReply::OperationCanceledError && !reply->property("aborted").toBool();
    response.body = reply->readAll();
    for (const auto &[name, value] : reply->rawHeaderPairs())
        response.headers.insert(name.toLower(), value);
    return response;
}

QNetworkReply *start(QNetworkAccessManager &manager, QNetworkRequest request, const QByteArray &verb,
                     const QByteArray &body, int timeoutMs)
{
    request.setTransferTimeout(timeoutMs);
    return manager.sendCustomRequest(request, verb, body);
}

} // namespace

QNetworkReply *send(QNetworkAccessManager &manager, QNetworkRequest request, const QByteArray &verb,
                    const QByteArray &body, int timeoutMs, QObject *context,
                    std::function<void(const TSShareHttpResponse &)> done)
{
    QNetworkReply *reply = start(manager, std::move(request), verb, body, timeoutMs);
    QObject::connect(reply, &QNetworkReply::finished, context, [reply, done = std::move(done)] {
        reply->deleteLater();
        done(responseOf(reply));
    });
    // A context going away takes its answer with it: nothing is called on an object being
    // destroyed.
    QObject::connect(context, &QObject::destroyed, reply, [reply, context] {
        QObject::disconnect(reply, nullptr, context, nullptr);
        reply->setProperty("aborted", true);
        reply->abort();
    });
    return reply;
}

TSShareHttpResponse sendAndWait(QNetworkAccessManager &manager, const QNetworkRequest &request,
                                const QByteArray &verb, const QByteArray &body, int timeoutMs)
{
    QNetworkReply *reply = start(manager, request, verb, body, timeoutMs);
    if (!reply->isFinished()) {
        QEventLoop loop;
        QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
        loop.exec();
    }
    const TSShareHttpResponse response = responseOf(reply);
    delete reply;
    return response;
}

qint64 secondsUntilReset(const TSShareHttpResponse &response)
{
    bool ok = false;
    const qint64 reset = response.headers.value("x-rate-limit-reset").toLongLong(&ok);
    if (ok)
        return std::max<qint64>(0, reset - QDateTime::currentSecsSinceEpoch());
    const qint64 retryAfter = response.headers.value("retry-after").toLongLong(&ok);
    return ok ? std::max<qint64>(0, retryAfter) : -1;
}

TSShareHttpResponse sendAndWaitThrottled(QNetworkAccessManager &manager, const QNetworkRequest &request,
                                         const QByteArray &verb, const QByteArray &body, int timeoutMs,
                                         int longestWaitSeconds)
{
    TSShareHttpResponse response = sendAndWait(manager, request, verb, body, timeoutMs);
    if (response.status != 429)
        return response;
    const qint64 wait = secondsUntilReset(response);
    if (wait < 0 || wait > longestWaitSeconds) {
        qCWarning(lcTSShare) << "rate limited on" << request.url().path() << "; the limit resets in" << wait << "s";
        return response;
    }
    qCInfo(lcTSShare) << "rate limited on" << request.url().path() << "; waiting" << wait << "s for the reset";
    // The reset is given in whole seconds: wait into the second after it.
    QThread::msleep(quint64(wait) * 1000 + 500);
    return sendAndWait(manager, request, verb, body, timeoutMs);
}

QString failureOf(const TSShareHttpResponse &response, const QString &fallback)
{
    if (response.notConnected())
        return vTSShareSocialErrorNotConnectedToInternet;
    if (response.timedOut)
        return vTSShareSocialErrorTimedOut;
    return fallback;
}

} // namespace TSShareHttp
