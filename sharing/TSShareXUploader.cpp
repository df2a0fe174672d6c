#include "TSShareXUploader.h"

#include "TSShareJpegEncoder.h"
#include "TSShareLog.h"
#include "TSShareMultipartBody.h"
#include "TSShareSocialConstants.h"
#include "TSShareXAuth.h"

#include <QJsonArray>
#include <QJsonDocument>

TSShareXUploader::TSShareXUploader(const TSShareSettings &settings, TSShareTokens &tokens,
                                   std::function<void(const TSShareXTokens &)> refreshed)
    : m_settings(settings)
    , m_tokens(tokens)
    , m_refreshed(std::move(refreshed))
{
}

QString TSShareXUploader::upload(const QImage &photo)
{
    const TSShareSettings::X &x = m_settings.x;
    if (!TSShareSettings::isAllowedEndpoint(QUrl(x.mediaUploadUrl)) || !TSShareSettings::isAllowedEndpoint(QUrl(x.postUrl)))
        return vTSShareSocialErrorNotConfigured;
    const TSShareXTokens tokens = m_tokens.x();
    if (tokens.accessToken.isEmpty() && tokens.refreshToken.isEmpty())
        return vTSShareSocialErrorNotSignedIn;
    QString refreshFailure;
    if (!tokens.usable() && !refresh(&refreshFailure))
        return refreshFailure;

    const TSShareJpegEncoder::Result jpeg = TSShareJpegEncoder::encodeToFit(photo, x.maxPhotoBytes);
    if (jpeg.bytes.isEmpty()) {
        qCWarning(lcTSShare) << "X upload: the photo cannot be made to fit" << x.maxPhotoBytes << "bytes";
        return vTSShareSocialErrorPhotoTooLarge;
    }
    TSShareMultipartBody media;
    media.addFile("media", "photo.jpg", "image/jpeg", jpeg.bytes);
    media.addField("media_category", "tweet_image");
    const TSShareHttpResponse uploaded = sendAuthorized(QUrl(x.mediaUploadUrl), media.contentType(), media.body());
    const QJsonObject data = uploaded.json().value(QStringLiteral("data")).toObject();
    const QString mediaId = data.value(QStringLiteral("id")).toString();
    if (!uploaded.ok() || mediaId.isEmpty())
        return failure("media upload", uploaded);

    const QJsonObject post{{QStringLiteral("media"), QJsonObject{{QStringLiteral("media_ids"), QJsonArray{mediaId}}}}};
    const TSShareHttpResponse posted = sendAuthorized(QUrl(x.postUrl), "application/json",
                                                      QJsonDocument(post).toJson(QJsonDocument::Compact));
    if (!posted.ok())
        return failure("post", posted);
    qCInfo(lcTSShare) << "X: photo posted," << jpeg.bytes.size() << "bytes at quality" << jpeg.quality << jpeg.size;
    return vTSShareSocialErrorSucceed;
}

TSShareHttpResponse TSShareXUploader::sendAuthorized(const QUrl &url, const QByteArray &contentType, const QByteArray &body)
{
    for (;;) {
        QNetworkRequest request = TSShareHttp::request(url, m_tokens.x().accessToken);
        request.setHeader(QNetworkRequest::ContentTypeHeader, contentType);
        TSShareHttpResponse response = TSShareHttp::sendAndWaitThrottled(m_network, request, "POST", body, m_settings.timeoutMs,
                                                                         m_settings.longestRateLimitWaitSeconds);
        QString ignored;
        if (response.status != 401 || m_triedRefresh || !refresh(&ignored))
            return response;
    }
}

bool TSShareXUploader::refresh(QString *failure)
{
    m_triedRefresh = true;
    const TSShareXTokens tokens = TSShareXAuth::refreshAndWait(m_network, m_settings, m_tokens.x().refreshToken, failure);
    if (tokens.accessToken.isEmpty()) {
        if (*failure == vTSShareSocialErrorSignInFailed)
            *failure = vTSShareSocialErrorTokenExpired;
        return false;
    }
    m_tokens.setX(tokens);
    if (m_refreshed)
        m_refreshed(tokens);
    return true;
}

QString TSShareXUploader::failure(const char *step, const TSShareHttpResponse &response) const
{
    const QJsonObject problem = response.json();
    qCWarning(lcTSShare) << "X" << step << "failed: status" << response.status << "network error" << int(response.error)
                         << "timed out" << response.timedOut << "problem" << problem.value(QStringLiteral("title")).toString().left(80);
    if (response.status == 429)
        return vTSShareSocialErrorRateLimited;
    if (response.status == 401)
        return vTSShareSocialErrorTokenExpired;
    if (response.status == 413)
        return vTSShareSocialErrorPhotoTooLarge;
    return TSShareHttp::failureOf(response, vTSShareSocialErrorUploadFailed);
}
