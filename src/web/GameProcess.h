#pragma once
#include "skin/DlgResult.h"

#include <cstdint>
// A game-tab process: the web engine, the login page, then the game window.
// Starts the web engine; a process that will show the login page (loginPage)
// prepares the page's background meanwhile.
bool InitWebEngine(bool loginPage);
// Runs the login background with its page over the main window mainWindow, which
// holds mainWindowTabs tabs; Cancel when the login was given up.
DlgResult RunLoginBackground(std::uintptr_t mainWindow, int mainWindowTabs);
// Asks the main window of this game-tab process to close (the login was cancelled).
void PostCloseToMainWindow(std::uintptr_t mainWindow);
// Creates the hidden game window of the main window mainWindow; false when it
// could not be created.
bool CreateGameWindow(std::uintptr_t mainWindow);
