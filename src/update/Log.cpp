/*
 * Defines lcUpdate; messages below warning level are off by default.
 */
#include "update/Log.h"

Q_LOGGING_CATEGORY(lcUpdate, "orvane.update", QtWarningMsg)
