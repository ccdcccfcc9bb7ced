#include "web/Log.h"

Q_LOGGING_CATEGORY(lcWeb, "orvane.web", QtWarningMsg)
