#pragma once
// Clearing the browser caches of the current user: Flash Player's stored objects,
// the HTTP disk cache of every web profile slot, then the cookies of every slot.
#include "ipc/Messages.h"

#include <functional>
#include <string>

// Below `configFolder` and `profileSlots` (trusted as they are) no path is
// followed through a symbolic link: a folder on the way that is a link is passed
// over with a log line, and what it points to stays as it is.
struct BrowserCacheFolders {
    std::string configFolder; // the user's configuration folder; "" when unknown
    std::string flashObjects; // Flash Player's "#SharedObjects" folder in it; "" when unknown
    std::string profileSlots; // the folder of the numbered profile slots
};

// $XDG_CONFIG_HOME/Macromedia/Flash Player/#SharedObjects and the install
// folder's profile slots.
BrowserCacheFolders DefaultBrowserCacheFolders();

// Asks the process of a slot in use to clear its own profile's cache or
// cookies; called on the clearing thread.
using AskSlotOwner = std::function<void(ipc::WindowId, ipc::ClearBrowserData::What)>;

// In this order: removes the Flash folder with DeleteFolderTree; clears the HTTP
// disk cache of every slot, keeping its cookies; removes the cookies of every
// slot. A free slot is cleared on disk while this holds its lock, so no process
// opens it meanwhile; a slot in use is asked through `ask`, addressed to the
// window its process noted in it: its game window, or before that its login
// page (a slot without a note is passed over). Failures are passed over: files
// in use stay.
void ClearBrowserCache(const BrowserCacheFolders& folders, const AskSlotOwner& ask);
