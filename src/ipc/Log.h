#pragma once
#include <QLoggingCategory>
// The message link's log: QT_LOGGING_RULES="orvane.ipc.debug=true" shows it.
Q_DECLARE_LOGGING_CATEGORY(lcIpc)
