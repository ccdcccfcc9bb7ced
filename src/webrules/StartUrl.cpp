/*
 * Builds the game-hall address from the portal's statistics host; IsGameHallStart rebuilds it for
 * each comparison.
 */
#include "webrules/StartUrl.h"

#include "core/PortalConfig.h"

QString GameHallUrl() {
    return QStringLiteral("http://") + QString::fromStdString(Portal().statHost) +
           QStringLiteral("/webgame.htm");
}

QString g_strStartUrl = GameHallUrl();

bool IsGameHallStart() {
    return g_strStartUrl == GameHallUrl();
}
