#pragma once
// Whether the portal publishes a program file that differs from the running one.
#include "core/RunMode.h"
#include "update/UpdateContext.h"

#include <string>

enum class UpdateCheckForm { Automatic, Forced };

struct UpdateCheckResult {
    bool newer = false;       // the published program file differs from the running one
    std::string address;      // its download address ("UpdAddr"), empty when none is published
    std::string publishedKey; // the key the portal gives for it ("Orvn"), empty when none
};

// The automatic form answers no at once when the process runs in mode FirstRun,
// WebPortal, Uninstall or NewGameWindow and on days when IsAutoCheckDue() says
// no; the forced form always asks the portal. Any failure (no answer, no key, an
// unreadable program file) answers no.
UpdateCheckResult CheckForUpdate(UpdateCheckForm form, RunMode mode, const UpdateContext& context = {});

// The lock file beside the program that serialises the fetch below between
// launcher processes (present only while one holds it).
inline constexpr const char* kConfigLockName = "ConfigOrvn.lock";

// Fetches "/update/ConfigOrvn.htm" from the statistics server into the program
// folder, reads [VerKey] "Orvn" (at most 63 characters) and "UpdAddr" (at most
// 511) and removes the file; another launcher process doing the same meanwhile is
// waited for. False when it could not be fetched completely.
bool FetchUpdateConfig(std::string& publishedKey, std::string& address, const UpdateContext& context = {});
