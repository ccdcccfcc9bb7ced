#include "core/Log.h"

// Each category enables warnings and above by default.
Q_LOGGING_CATEGORY(lcCore, "orvane.core", QtWarningMsg)
Q_LOGGING_CATEGORY(lcCoreDownload, "orvane.core.download", QtWarningMsg)
Q_LOGGING_CATEGORY(lcCoreReports, "orvane.core.reports", QtWarningMsg)
