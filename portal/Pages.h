#pragma once
// The texts of the portal's pages.
#include <string>

// The portal's home page (also the reachability root).
std::string HomePage();

// The game-login page: a 1483 x 759 page laid over the launcher's login
// background, magenta (255, 0, 255) wherever the background shows through, with
// the login panel in the middle. It drives the launcher only through "app:"
// addresses and takes scripted actions from /__control/next.
std::string LoginPage();

// The game page for one server and account (either may be empty). With unload=1
// in its address the page asks for confirmation before it is left.
std::string GamePage(const std::string& server, const std::string& account);

// The game-hall page: a list of games, for a game window without a game address.
std::string GameHallPage();

// Text made safe to stand in HTML element content and attribute values.
std::string HtmlEscape(const std::string& text);
