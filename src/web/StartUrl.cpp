/*
 * Holds the process's start address and builds the game-hall address from the portal
 * configuration.
 */
#include "web/StartUrl.h"

#include "core/PortalConfig.h"

QString g_strStartUrl;

QString GameHallAddress() {
    return QStringLiteral("http://") + QString::fromStdString(Portal().statHost) +
           QStringLiteral("/webgame.htm");
}
