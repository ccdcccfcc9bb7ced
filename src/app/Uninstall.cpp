#include "app/Uninstall.h"

// Uninstallation is not built yet: nothing is removed and nothing is reported.
void UninstallProgram(const std::shared_ptr<CReportSender>&) {}
