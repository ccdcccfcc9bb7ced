#include "platform/Log.h"

Q_LOGGING_CATEGORY(lcPlatform, "orvane.platform", QtWarningMsg)
Q_LOGGING_CATEGORY(lcListener, "orvane.platform.listener", QtWarningMsg)
