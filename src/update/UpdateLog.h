#pragma once
// The update subsystem's log (quiet unless QT_LOGGING_RULES turns it on).
#include <QLoggingCategory>

Q_DECLARE_LOGGING_CATEGORY(lcUpdate)
