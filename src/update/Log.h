#pragma once
// The logging category of update/ ("orvane.update"): warnings only unless turned
// on with QT_LOGGING_RULES="orvane.update.debug=true".
#include <QLoggingCategory>

Q_DECLARE_LOGGING_CATEGORY(lcUpdate)
