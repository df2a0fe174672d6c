#pragma once

#include <QVariantMap>

class TSShareSocial;

// What the sharing component tells its delegate, always on the main thread. An
// access-token request ends with exactly one of shareSocialGetAccessTokenComplete (valid
// token) or shareSocialAuthenticationComplete (after the sign-in window, or a failure).
class TSShareSocialDelegate
{
public:
    virtual ~TSShareSocialDelegate() = default;

    // result[kTSAccessTokenValid] is true: uploading may begin.
    virtual void shareSocialGetAccessTokenComplete(TSShareSocial *shareSocial, const QVariantMap &result) = 0;
    // The component is about to show its sign-in window.
    virtual void shareSocialWillShowAuthenticationWnd(TSShareSocial *shareSocial) = 0;
    // result[kTSAccessTokenValid]; when false, result[kTSShareSocialErrorDescription] holds
    // vTSShareSocialErrorCancelled, vTSShareSocialErrorNotConnectedToInternet or another failure.
    virtual void shareSocialAuthenticationComplete(TSShareSocial *shareSocial, const QVariantMap &result) = 0;
};
