/*
 * The main window's category; debug and info messages are off unless enabled.
 */
#include "mainwnd/Log.h"

Q_LOGGING_CATEGORY(lcMainWnd, "orvane.mainwnd", QtWarningMsg)
