#include "mainwnd/BrowserCache.h"

#include "core/ProfileSlots.h"
#include "mainwnd/Log.h"
#include "platform/FolderTree.h"
#include "platform/ShellFolders.h"
#include "platform/SlotLock.h"

#include <charconv>
#include <fstream>

namespace {

using What = ipc::ClearBrowserData::What;

// The game window noted in a slot in use; 0 when there is none.
ipc::WindowId SlotEndpoint(const std::string& slot) {
    std::ifstream in(slot + "/" + kSlotEndpointName);
    std::string text;
    std::getline(in, text);
    ipc::WindowId id = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), id);
    return ec == std::errc() && end == text.data() + text.size() ? id : 0;
}

void ClearFreeSlot(const std::string& slot, What what) {
    if (what == What::Cache) {
        platform::DeleteFolderTree(slot + "/" + kSlotCacheName);
        return;
    }
    for (const char* name : kSlotCookieFiles)
        platform::DeleteFileEntry(slot + "/" + kSlotStorageName + "/" + name);
}

// One step over every slot that exists.
void ClearSlots(const std::string& slotsFolder, What what, const AskSlotOwner& ask) {
    for (int i = 0; i < kProfileSlotCount; ++i) {
        const std::string slot = ProfileSlotFolder(slotsFolder, i);
        if (!std::ifstream(slot + "/" + kSlotLockName)) continue;
        platform::SlotLock lock(slot + "/" + kSlotLockName);
        if (lock.Held()) {
            ClearFreeSlot(slot, what);
            continue;
        }
        const ipc::WindowId owner = SlotEndpoint(slot);
        qCDebug(lcMainWnd) << "profile slot" << i << "in use by game window" << owner;
        if (owner && ask) ask(owner, what);
    }
}

} // namespace

BrowserCacheFolders DefaultBrowserCacheFolders() {
    BrowserCacheFolders f;
    const std::string appData = platform::ShellFolders::AppData();
    if (!appData.empty()) f.flashObjects = appData + "/Macromedia/Flash Player/#SharedObjects";
    f.profileSlots = ProfileSlotsFolder();
    return f;
}

void ClearBrowserCache(const BrowserCacheFolders& folders, const AskSlotOwner& ask) {
    if (!folders.flashObjects.empty()) platform::DeleteFolderTree(folders.flashObjects);
    if (folders.profileSlots.empty()) return;
    ClearSlots(folders.profileSlots, What::Cache, ask);
    ClearSlots(folders.profileSlots, What::Cookies, ask);
}
