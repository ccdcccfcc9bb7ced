#pragma once
#include <memory>
class ReportSender;
class Statistics;
// Removes the launcher's key and shortcuts, schedules the program file's removal,
// counts and reports the uninstallation and tells the user.
void UninstallProgram(Statistics& statistics, const std::shared_ptr<ReportSender>& reports);
// Removes the four shortcuts, the start-menu folder when it holds nothing else,
// and the shortcuts' icon. Returns 1.
int RemoveShortcuts();
