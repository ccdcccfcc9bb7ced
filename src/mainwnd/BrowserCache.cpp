/*
 * Clears Flash Player's stored objects, then each profile slot's HTTP cache, then each slot's
 * cookies. DefaultBrowserCacheFolders builds the folders from the shell's app-data folder and the
 * profile slots folder. ClearBrowserCache deletes the Flash tree only when it lies under the
 * configuration folder, then walks every slot twice: once for the cache, once for the cookies.
 * Each pass skips a slot that is a link or has no lock file. It clears a slot on disk while
 * holding that slot's lock; when the lock is held elsewhere, it hands the window noted in the slot
 * to `ask`.
 */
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

constexpr const char* kFlashObjects = "Macromedia/Flash Player/#SharedObjects";

// The window noted in a slot in use; 0 when there is none.
ipc::WindowId SlotEndpoint(const std::string& slot) {
    std::ifstream in(slot + "/" + kSlotEndpointName);
    std::string text;
    std::getline(in, text);
    ipc::WindowId id = 0;
    // The whole line must be digits: "123" gives 123, while "123 " or an empty or missing file
    // gives 0.
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), id);
    return ec == std::errc() && end == text.data() + text.size() ? id : 0;
}

// Paths are given relative to slotsFolder as "<i>/..." so that the deletion stays below that
// folder.
void ClearFreeSlot(const std::string& slotsFolder, int i, What what) {
    const std::string slot = std::to_string(i);
    if (what == What::Cache) {
        platform::DeleteFolderTreeBelow(slotsFolder, slot + "/" + kSlotCacheName);
        return;
    }
    for (const char* name : kSlotCookieFiles)
        platform::DeleteFileEntryBelow(slotsFolder, slot + "/" + kSlotStorageName + "/" + name);
}

// One step over every slot that exists.
void ClearSlots(const std::string& slotsFolder, What what, const AskSlotOwner& ask) {
    for (int i = 0; i < kProfileSlotCount; ++i) {
        const std::string slot = ProfileSlotFolder(slotsFolder, i);
        if (platform::IsSymbolicLink(slot)) {
            qCWarning(lcMainWnd) << "profile slot" << i << "is a link; passed over";
            continue;
        }
        // A slot without a lock file is passed over, and no lock is created for it.
        if (!std::ifstream(slot + "/" + kSlotLockName)) continue;
        platform::SlotLock lock(slot + "/" + kSlotLockName);
        // Held means this call took the lock, so no process has the slot. The lock is released
        // when `lock` goes out of scope at the end of the iteration.
        if (lock.Held()) {
            ClearFreeSlot(slotsFolder, i, what);
            continue;
        }
        const ipc::WindowId owner = SlotEndpoint(slot);
        qCDebug(lcMainWnd) << "profile slot" << i << "in use by window" << owner;
        // A slot whose note reads 0, or a call without `ask`, is left alone.
        if (owner && ask) ask(owner, what);
    }
}

} // namespace

BrowserCacheFolders DefaultBrowserCacheFolders() {
    BrowserCacheFolders f;
    const std::string appData = platform::ShellFolders::AppData();
    f.configFolder = appData;
    // With no app-data folder, flashObjects stays empty, and ClearBrowserCache then skips Flash.
    if (!appData.empty()) f.flashObjects = appData + "/" + kFlashObjects;
    f.profileSlots = ProfileSlotsFolder();
    return f;
}

void ClearBrowserCache(const BrowserCacheFolders& folders, const AskSlotOwner& ask) {
    if (!folders.flashObjects.empty()) {
        const std::string& base = folders.configFolder;
        // Prefix test with the slash: base "/h/.config" accepts "/h/.config/Macromedia/..." and
        // passes "Macromedia/..." on, but rejects "/h/.config2/...".
        if (!base.empty() && folders.flashObjects.rfind(base + "/", 0) == 0)
            platform::DeleteFolderTreeBelow(base, folders.flashObjects.substr(base.size() + 1));
        else
            qCWarning(lcMainWnd) << "Flash folder outside the configuration folder; not cleared";
    }
    // Without a slots folder, only the Flash folder is cleared.
    if (folders.profileSlots.empty()) return;
    // Every slot's cache is cleared before any slot's cookies.
    ClearSlots(folders.profileSlots, What::Cache, ask);
    ClearSlots(folders.profileSlots, What::Cookies, ask);
}
