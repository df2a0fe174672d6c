#include "TSShareLog.h"

Q_LOGGING_CATEGORY(lcTSShare, "lumora.sharing", QtInfoMsg)
