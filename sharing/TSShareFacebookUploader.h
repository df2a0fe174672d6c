#pragma once

#include "TSShareHttp.h"
#include "TSShareSettings.h"
#include "TSShareTokens.h"

#include <QImage>
#include <QNetworkAccessManager>
#include <functional>

// One photo to the chosen Facebook Page, on the calling thread, with the Page's token.
// A token the network no longer takes is handed to expired: the user signs in again.
class TSShareFacebookUploader
{
public:
    TSShareFacebookUploader(const TSShareSettings &settings, const TSShareTokens &tokens, std::function<void()> expired);

    // vTSShareSocialErrorSucceed or the failure.
    QString upload(const QImage &photo);

private:
    QString failure(const TSShareHttpResponse &response) const;

    TSShareSettings m_settings;
    const TSShareTokens &m_tokens;
    std::function<void()> m_expired;
    QNetworkAccessManager m_network;
};
