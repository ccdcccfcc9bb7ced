#pragma once
// The web engine set-up of a process that shows pages.
class QWebEngineProfile;

// Registers the "app" scheme of the page commands. Must run before the
// QApplication object exists, in every process.
void RegisterAppScheme();

// The persistent profile of this process: cookies and cache in a numbered slot
// folder under the install folder, claimed with a lock for the process's life, so
// no two processes open one profile. The cache is capped at "CacheLimit". The
// login page, the external sign-in and the game page of a process share it.
QWebEngineProfile* ProcessProfile();
