#pragma once
// The logging category of the web pages: "orvane.web", warnings only by default.
#include <QLoggingCategory>

Q_DECLARE_LOGGING_CATEGORY(lcWeb)
