#pragma once
// The web engine's profile slots: numbered folders under the install folder, each
// claimed by one process that shows pages with a lock for its lifetime, holding
// that process's persistent storage (cookies) and its HTTP disk cache.
#include <string>

inline constexpr int kProfileSlotCount = 32;

// Names inside a slot folder.
inline constexpr const char* kSlotLockName = ".lock";        // held (flock) by the slot's process
inline constexpr const char* kSlotStorageName = "storage";   // persistent storage: cookies and the like
inline constexpr const char* kSlotCacheName = "cache";       // the HTTP disk cache
inline constexpr const char* kSlotEndpointName = "endpoint"; // the window id of the process's game window
// The engine's cookie database inside the storage folder, with its journal.
inline constexpr const char* kSlotCookieFiles[] = {"Cookies", "Cookies-journal"};

// InstallFolder()/WebSlots
std::string ProfileSlotsFolder();
// The folder of slot `slot` under `slotsFolder` (by default ProfileSlotsFolder()).
std::string ProfileSlotFolder(const std::string& slotsFolder, int slot);
std::string ProfileSlotFolder(int slot);
