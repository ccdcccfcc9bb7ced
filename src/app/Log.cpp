#include "app/Log.h"

Q_LOGGING_CATEGORY(lcApp, "orvane.app", QtWarningMsg)
