/*
 * Defines the link's log category; by default only warnings and worse are shown.
 */
#include "ipc/Log.h"

Q_LOGGING_CATEGORY(lcIpc, "orvane.ipc", QtWarningMsg)
