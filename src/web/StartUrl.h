#pragma once
// The address that the game window of this process opens.
#include <QString>

// The game-hall page until a login replaces it with the game's address.
extern QString g_strStartUrl;

// "http://" + the statistics server's host + "/webgame.htm".
QString GameHallAddress();
