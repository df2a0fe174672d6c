#pragma once

#include <QString>

// The keys and values that callers of TSShareSocial pass and compare with. Callers use
// the constants themselves and never their text.

// Keys of the access-token request.
extern const QString kTSAccessTokenParameterSocialType; // int: 0 Facebook, 1 X
extern const QString kTSAccessTokenParameterAppID;      // vTSAccessTokenDefaultAppID
extern const QString kTSAccessTokenParameterScape;      // vTSAccessTokenScapePublishStream

// Values of the access-token request.
// The application identifiers set in the Sharing Accounts dialog.
extern const QString vTSAccessTokenDefaultAppID;
// The scopes needed to publish photos (set per network).
extern const QString vTSAccessTokenScapePublishStream;

// Keys of a result dictionary.
extern const QString kTSAccessTokenValid;            // bool: uploading may begin
extern const QString kTSShareSocialErrorDescription; // one of the vTSShareSocialError values

// Results: of a sign-in (kTSShareSocialErrorDescription) and of an upload.
extern const QString vTSShareSocialErrorSucceed;
extern const QString vTSShareSocialErrorCancelled;
extern const QString vTSShareSocialErrorNotConnectedToInternet;
extern const QString vTSShareSocialErrorNotConfigured;   // no application identifiers set
extern const QString vTSShareSocialErrorInvalidParameter;
extern const QString vTSShareSocialErrorBusy;            // a sign-in is already open
extern const QString vTSShareSocialErrorSignInFailed;
extern const QString vTSShareSocialErrorSignInExpired;   // the code ran out before approval
extern const QString vTSShareSocialErrorNoPage;          // no Page that can take posts
extern const QString vTSShareSocialErrorNotSignedIn;
extern const QString vTSShareSocialErrorTokenExpired;    // sign in again
extern const QString vTSShareSocialErrorRateLimited;
extern const QString vTSShareSocialErrorPhotoTooLarge;
extern const QString vTSShareSocialErrorTimedOut;
extern const QString vTSShareSocialErrorUploadFailed;
