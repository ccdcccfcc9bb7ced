#pragma once
#include <QLoggingCategory>
// The log of the web pages: QT_LOGGING_RULES="orvane.web.debug=true" shows it.
Q_DECLARE_LOGGING_CATEGORY(lcWeb)
// Each key press and click of the game window as it reaches the process, with how
// long after the X server stamped it: where input waits, when a game answers late.
Q_DECLARE_LOGGING_CATEGORY(lcWebInput)
