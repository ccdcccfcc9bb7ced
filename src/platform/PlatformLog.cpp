/*
 * Defines the platform logging category, enabled from warnings up by default.
 */
#include "platform/PlatformLog.h"

Q_LOGGING_CATEGORY(lcPlatform, "orvane.platform", QtWarningMsg)
