#pragma once
// The logging category of app/ ("orvane.app"): warnings only unless turned on
// with QT_LOGGING_RULES="orvane.app.debug=true".
#include <QLoggingCategory>

Q_DECLARE_LOGGING_CATEGORY(lcApp)
