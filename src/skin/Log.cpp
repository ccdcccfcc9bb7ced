/*
 * Defines the skin's log category, which shows only warnings and above unless logging rules enable
 * more.
 */
#include "skin/Log.h"

Q_LOGGING_CATEGORY(lcSkin, "orvane.skin", QtWarningMsg)
