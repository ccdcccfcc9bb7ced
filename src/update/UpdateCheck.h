#pragma once
// Whether the portal publishes a program file that differs from the running one.
#include <string>

enum class UpdateCheckForm { Automatic, Forced };

struct UpdateCheckResult {
    bool newer = false;  // the published program file differs from the running one
    std::string address; // its download address ("UpdAddr"), empty when none is published
};

UpdateCheckResult CheckForUpdate(UpdateCheckForm form);
