#pragma once
#include <functional>

// Runs the launcher's main window until the user quits. `forcedUpdateCheck`
// answers the "更新" item: true when a newer program file is published.
int RunMainWindow(std::function<bool()> forcedUpdateCheck = {});
