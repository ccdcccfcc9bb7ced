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

// The HTTP cache size in bytes for a "CacheLimit" value, which counts kilobytes as
// the system's Internet cache does; the engine takes at most the largest int.
int CacheBytesFromLimit(std::uint32_t kilobytes);
