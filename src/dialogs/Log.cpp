/*
 * Warnings and above are shown by default.
 */
#include "dialogs/Log.h"

Q_LOGGING_CATEGORY(lcDialogs, "orvane.dialogs", QtWarningMsg)
