#pragma once
// The web layer as this program file carries it.
#include "web/WebEntry.h"

// Loads the web layer (once; later calls give the same answer): its table, or
// nullptr when it cannot be loaded, with the reason in the log. Only the
// processes that show pages call this: it maps the web engine's libraries.
const WebEntry* WebModule();
