#include "TSShareSocialConstants.h"

const QString kTSAccessTokenParameterSocialType = QStringLiteral("TSAccessTokenParameterSocialType");
const QString kTSAccessTokenParameterAppID = QStringLiteral("TSAccessTokenParameterAppID");
const QString kTSAccessTokenParameterScape = QStringLiteral("TSAccessTokenParameterScape");

const QString vTSAccessTokenDefaultAppID = QStringLiteral("TSAccessTokenDefaultAppID");
const QString vTSAccessTokenScapePublishStream = QStringLiteral("TSAccessTokenScapePublishStream");

const QString kTSAccessTokenValid = QStringLiteral("TSAccessTokenValid");
const QString kTSShareSocialErrorDescription = QStringLiteral("TSShareSocialErrorDescription");

const QString vTSShareSocialErrorSucceed = QStringLiteral("TSShareSocialErrorSucceed");
const QString vTSShareSocialErrorCancelled = QStringLiteral("TSShareSocialErrorCancelled");
const QString vTSShareSocialErrorNotConnectedToInternet = QStringLiteral("TSShareSocialErrorNotConnectedToInternet");
const QString vTSShareSocialErrorNotConfigured = QStringLiteral("TSShareSocialErrorNotConfigured");
const QString vTSShareSocialErrorInvalidParameter = QStringLiteral("TSShareSocialErrorInvalidParameter");
const QString vTSShareSocialErrorBusy = QStringLiteral("TSShareSocialErrorBusy");
const QString vTSShareSocialErrorSignInFailed = QStringLiteral("TSShareSocialErrorSignInFailed");
const QString vTSShareSocialErrorSignInExpired = QStringLiteral("TSShareSocialErrorSignInExpired");
const QString vTSShareSocialErrorNoPage = QStringLiteral("TSShareSocialErrorNoPage");
const QString vTSShareSocialErrorNotSignedIn = QStringLiteral("TSShareSocialErrorNotSignedIn");
const QString vTSShareSocialErrorTokenExpired = QStringLiteral("TSShareSocialErrorTokenExpired");
const QString vTSShareSocialErrorRateLimited = QStringLiteral("TSShareSocialErrorRateLimited");
const QString vTSShareSocialErrorPhotoTooLarge = QStringLiteral("TSShareSocialErrorPhotoTooLarge");
const QString vTSShareSocialErrorTimedOut = QStringLiteral("TSShareSocialErrorTimedOut");
const QString vTSShareSocialErrorUploadFailed = QStringLiteral("TSShareSocialErrorUploadFailed");
