#pragma once

#include <QLoggingCategory>

// Why a sign-in or an upload failed. Lines name the network, the step and the status;
// they never carry a token, a code or a response body.
Q_DECLARE_LOGGING_CATEGORY(lcTSShare)
