#pragma once

#include "TSShareHttp.h"
#include "TSShareSettings.h"
#include "TSShareTokens.h"

#include <QImage>
#include <QNetworkAccessManager>
#include <functional>

// One photo to X, on the calling thread: the media upload, then a post that carries it.
// An access token that has run out is refreshed once; the new tokens are handed to
// refreshed so that they are kept.
class TSShareXUploader
{
public:
    TSShareXUploader(const TSShareSettings &settings, TSShareTokens &tokens,
                     std::function<void(const TSShareXTokens &)> refreshed);

    // vTSShareSocialErrorSucceed or the failure.
    QString upload(const QImage &photo);

private:
    TSShareHttpResponse sendAuthorized(const QUrl &url, const QByteArray &contentType, const QByteArray &body);
    bool refresh(QString *failure);
    QString failure(const char *step, const TSShareHttpResponse &response) const;

    TSShareSettings m_settings;
    TSShareTokens &m_tokens;
    std::function<void(const TSShareXTokens &)> m_refreshed;
    QNetworkAccessManager m_network;
    bool m_triedRefresh = false;
};
