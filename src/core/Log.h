#pragma once
// The logging categories of core/: "orvane.core", and for downloads and the report
// queue "orvane.core.download" and "orvane.core.reports". Warnings only unless
// turned on with QT_LOGGING_RULES (for example "orvane.core.download.debug=true").
#include <QLoggingCategory>

Q_DECLARE_LOGGING_CATEGORY(lcCore)
Q_DECLARE_LOGGING_CATEGORY(lcCoreDownload)
Q_DECLARE_LOGGING_CATEGORY(lcCoreReports)
