#pragma once
#include <QLoggingCategory>
// The main window's log: QT_LOGGING_RULES="orvane.mainwnd.debug=true" shows it.
Q_DECLARE_LOGGING_CATEGORY(lcMainWnd)
