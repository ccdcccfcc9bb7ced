#pragma once
// The logging categories of platform/: "orvane.platform" and, for the local
// socket listener, "orvane.platform.listener". Warnings only unless turned on with
// QT_LOGGING_RULES (for example "orvane.platform.debug=true").
#include <QLoggingCategory>

Q_DECLARE_LOGGING_CATEGORY(lcPlatform)
Q_DECLARE_LOGGING_CATEGORY(lcListener)
