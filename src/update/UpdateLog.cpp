/*
 * Defines the update log category, which shows warnings and above by default.
 */
#include "update/UpdateLog.h"

Q_LOGGING_CATEGORY(lcUpdate, "orvane.update", QtWarningMsg)
