#pragma once
// The web layer as this program file carries it.
#include "web/WebEntry.h"

// Loads the web layer (once; later calls give the same answer): its table, or
// nullptr when it cannot be loaded, with the reason in the log. Only the
// processes that show pages call this: it maps the web engine's libraries.
const WebEntry* WebModule();

// Removes the copies of the web layer of other builds (an earlier program, before
// an update) that no process uses any more; run once at start with the update's
// leftovers. This program's own copy stays for its next page process.
void RemoveStaleWebLayerCopies();
