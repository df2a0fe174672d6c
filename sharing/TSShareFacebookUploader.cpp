#include "TSShareFacebookUploader.h"

#include "TSShareJpegEncoder.h"
#include "TSShareLog.h"
#include "TSShareMultipartBody.h"
#include "TSShareSocialConstants.h"

namespace {
constexpr int kExpiredToken = 190;
bool isThrottling(int code)
{
    return code == 4 || code == 17 || code == 32 || code == 613;
}
} // namespace

TSShareFacebookUploader::TSShareFacebookUploader(const TSShareSettings &settings, const TSShareTokens &tokens,
                                                 std::function<void()> expired)
    : m_settings(settings)
    , m_tokens(tokens)
    , m_expired(std::move(expired))
{
}

QString TSShareFacebookUploader::upload(const QImage &photo)
{
    const TSShareFacebookTokens tokens = m_tokens.facebook();
    if (!tokens.usable())
        return vTSShareSocialErrorNotSignedIn;
    const QUrl url = m_settings.facebook.graph(QString::fromUtf8(QUrl::toPercentEncoding(tokens.page.id)) + QStringLiteral("/photos"));
    if (!TSShareSettings::isAllowedEndpoint(url))
        return vTSShareSocialErrorNotConfigured;
    const TSShareJpegEncoder::Result jpeg = TSShareJpegEncoder::encodeToFit(photo, m_settings.facebook.maxPhotoBytes);
    if (jpeg.bytes.isEmpty()) {
        qCWarning(lcTSShare) << "Facebook upload: the photo cannot be made to fit" << m_settings.facebook.maxPhotoBytes << "bytes";
        return vTSShareSocialErrorPhotoTooLarge;
    }
    TSShareMultipartBody form;
    form.addFile("source", "photo.jpg", "image/jpeg", jpeg.bytes);
    form.addField("published", "true");
    QNetworkRequest request = TSShareHttp::request(url, tokens.page.accessToken);
    request.setHeader(QNetworkRequest::ContentTypeHeader, form.contentType());
    const TSShareHttpResponse response = TSShareHttp::sendAndWaitThrottled(
        m_network, request, "POST", form.body(), m_settings.timeoutMs, m_settings.longestRateLimitWaitSeconds);
    if (!response.ok() || response.json().value(QStringLiteral("id")).toString().isEmpty())
        return failure(response);
    qCInfo(lcTSShare) << "Facebook: photo posted," << jpeg.bytes.size() << "bytes at quality" << jpeg.quality << jpeg.size;
    return vTSShareSocialErrorSucceed;
}

QString TSShareFacebookUploader::failure(const TSShareHttpResponse &response) const
{
    const QJsonObject error = response.json().value(QStringLiteral("error")).toObject();
    const int code = error.value(QStringLiteral("code")).toInt();
    qCWarning(lcTSShare) << "Facebook photo upload failed: status" << response.status << "network error"
                         << int(response.error) << "timed out" << response.timedOut << "error code" << code;
    if (code == kExpiredToken) {
        if (m_expired)
            m_expired();
        return vTSShareSocialErrorTokenExpired;
    }
    if (isThrottling(code) || response.status == 429)
        return vTSShareSocialErrorRateLimited;
    return TSShareHttp::failureOf(response, vTSShareSocialErrorUploadFailed);
}
