#pragma once
#include <QLoggingCategory>
// The log of the web pages: QT_LOGGING_RULES="orvane.web.debug=true" shows it.
Q_DECLARE_LOGGING_CATEGORY(lcWeb)
