#pragma once
// The address that a game process opens in its game window.
#include <QString>

// "http://", the statistics server's host and "/webgame.htm".
QString GameHallUrl();
// The game-hall page until an accepted login replaces it with the game's address.
extern QString g_strStartUrl;
// The game window shows the game hall: the start address is still exactly the
// game-hall page.
bool IsGameHallStart();
