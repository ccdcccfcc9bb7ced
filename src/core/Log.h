#pragma once
// The logging categories of core/: "orvane.download" (downloads) and
// "orvane.reports" (the report queue). Warnings only unless turned on with
// QT_LOGGING_RULES (for example "orvane.download.debug=true").
#include <QLoggingCategory>

Q_DECLARE_LOGGING_CATEGORY(lcDownload)
Q_DECLARE_LOGGING_CATEGORY(lcReports)
