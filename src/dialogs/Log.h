#pragma once
// The logging category of dialogs/ ("orvane.dialogs"): warnings only unless
// turned on with QT_LOGGING_RULES="orvane.dialogs.debug=true".
#include <QLoggingCategory>

Q_DECLARE_LOGGING_CATEGORY(lcDialogs)
