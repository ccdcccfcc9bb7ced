/*
 * Decides whether the portal publishes a program file other than the running one. CheckForUpdate
 * first screens automatic checks by run mode and by day. It then hashes the program file on
 * another thread while FetchUpdateConfig downloads the configuration under a lock that all
 * launcher processes share. The published key is compared, ignoring letter case, with the key
 * built from the local digest and kAppVersion, and any difference counts as newer.
 */
#include "update/UpdateCheck.h"

#include "core/Constants.h"
#include "core/Download.h"
#include "core/Paths.h"
#include "core/PortalConfig.h"
#include "core/Statistics.h"
#include "platform/FileLock.h"
#include "platform/ProfileFile.h"
#include "platform/StartProcess.h"
#include "platform/TextUtil.h"
#include "update/Log.h"
#include "update/VersionKey.h"

#include <filesystem>
#include <future>

namespace {
// Buffer sizes handed to the profile reader, one more than the longest value each read may return
// (63 and 511 characters).
constexpr std::size_t kKeyBuffer = 64;
constexpr std::size_t kAddressBuffer = 512;
} // namespace

bool FetchUpdateConfig(std::string& publishedKey, std::string& address, const UpdateContext& context) {
    // Cleared first so that a failed fetch leaves no stale key; address is left as the caller
    // passed it.
    publishedKey.clear();
    const auto folder = MakeModulePath(context.programPath, "");
    if (!folder) {
        qCWarning(lcUpdate) << folder.error().what.c_str();
        return false;
    }
    const std::string path = *folder + "ConfigOrvn.htm", lockPath = *folder + kConfigLockName;
    // Every launcher process of this program uses the same file name: one at a
    // time writes, reads and removes it (the fetch is short, so the next waits).
    platform::FileLock lock(lockPath, platform::LockWait::Wait);
    if (!lock.Held()) {
        qCWarning(lcUpdate) << "cannot lock" << lockPath.c_str();
        return false;
    }
    std::error_code ec;
    if (auto saved = DownloadToFile(context.portal.statHost + "/update/ConfigOrvn.htm", path, DownloadUse::Config);
        !saved) {
        qCDebug(lcUpdate) << saved.error().what.c_str();
        std::filesystem::remove(path, ec); // a partial answer is of no use
        return false;
    }
    platform::ProfileFile config(path);
    publishedKey = config.GetString("VerKey", "Orvn", "", kKeyBuffer);
    address = config.GetString("VerKey", "UpdAddr", "", kAddressBuffer);
    // The file is removed even when both values are empty: true then only means fetched, and the
    // caller treats an empty key as nothing published.
    std::filesystem::remove(path, ec);
    return true;
}

UpdateCheckResult CheckForUpdate(UpdateCheckForm form, RunMode mode, const UpdateContext& context) {
    // A forced check skips both screens below.
    if (form == UpdateCheckForm::Automatic) {
        switch (mode) {
        case RunMode::FirstRun:
        case RunMode::WebPortal:
        case RunMode::Uninstall:
        case RunMode::NewGameWindow:
            // An empty result: newer false, with no key and no address.
            return {};
        default:
            break;
        }
        if (!IsAutoCheckDue(*context.clock)) {
            qCDebug(lcUpdate) << "automatic check not due today";
            return {};
        }
    }
    UpdateCheckResult result;
    // The program's own digest is taken while the configuration is fetched.
    std::future<platform::Result<std::string>> ownMd5 =
        std::async(std::launch::async, [&program = context.programPath] { return FileMd5Hex(program); });
    // On this early return the future is dropped; a std::async future's destructor blocks until
    // the hashing ends, so the return still waits for the digest.
    if (!FetchUpdateConfig(result.publishedKey, result.address, context)) {
        qCDebug(lcUpdate) << "no update configuration";
        return result;
    }
    // No key is published, so the result is not newer, though the address may be set.
    if (result.publishedKey.empty()) return result;
    const auto own = ownMd5.get();
    if (!own) {
        qCWarning(lcUpdate) << "cannot read the program file:" << own.error().what.c_str();
        return result;
    }
    const std::string& md5 = *own;
    const std::string local = LocalVersionKey(md5, kAppVersion);
    result.newer = !platform::EqualsNoCase(result.publishedKey, local);
    qCDebug(lcUpdate) << "published key" << result.publishedKey.c_str() << "local key" << local.c_str()
                      << (result.newer ? "differ" : "equal");
    return result;
}
