#pragma once
#include <QLoggingCategory>
// The skin's log: QT_LOGGING_RULES="orvane.skin.debug=true" shows it.
Q_DECLARE_LOGGING_CATEGORY(lcSkin)
