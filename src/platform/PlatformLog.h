#pragma once
// The logging category of platform/ ("orvane.platform"): warnings only unless
// turned on with QT_LOGGING_RULES="orvane.platform.debug=true".
#include <QLoggingCategory>

Q_DECLARE_LOGGING_CATEGORY(lcPlatform)
