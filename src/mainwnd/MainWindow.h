#pragma once
// Runs the launcher's main window until the user quits.
int RunMainWindow();
