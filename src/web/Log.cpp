/*
 * Defines the web log categories; by default each shows warnings and above.
 */
#include "web/Log.h"

Q_LOGGING_CATEGORY(lcWeb, "orvane.web", QtWarningMsg)
Q_LOGGING_CATEGORY(lcWebInput, "orvane.web.input", QtWarningMsg)
