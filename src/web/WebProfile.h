#pragma once
// The web engine set-up of a process that shows pages.
#include <cstdint>

class QWebEngineProfile;

// Registers the "app" scheme of the page commands. Must run before the
// QApplication object exists, in every process.
void RegisterAppScheme();

// The persistent profile of this process: cookies and cache in a numbered slot
// folder under the install folder, claimed with a lock for the process's life, so
// no two processes open one profile. The cache is capped at "CacheLimit". The
// login page, the external sign-in and the game page of a process share it.
QWebEngineProfile* ProcessProfile();

// Notes the window that answers for this process (its message-link id) in this
// process's profile slot, so that whoever clears the browser caches can ask this
// process to clear its own while it holds the slot: the login page's until the
// game window notes its own. Nothing without a slot.
void NoteProfileEndpoint(std::uint64_t window);
// Takes the note away if it still names `window`.
void ForgetProfileEndpoint(std::uint64_t window);

// Clears this process's profile: its cookies, or its HTTP cache. The pages keep
// running meanwhile.
void ClearProfileData(bool cookies);

// The HTTP cache size in bytes for a "CacheLimit" value, which counts kilobytes as
// the system's Internet cache does; the engine takes at most the largest int.
int CacheBytesFromLimit(std::uint32_t kilobytes);
