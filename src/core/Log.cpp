#include "core/Log.h"

Q_LOGGING_CATEGORY(lcDownload, "orvane.download", QtWarningMsg)
Q_LOGGING_CATEGORY(lcReports, "orvane.reports", QtWarningMsg)
