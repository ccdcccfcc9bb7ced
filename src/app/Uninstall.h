#pragma once
#include <memory>
class CReportSender;
// Removes the launcher's key and shortcuts, reports, and deletes the program file.
void UninstallProgram(const std::shared_ptr<CReportSender>& reports);
