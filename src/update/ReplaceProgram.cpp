#include "update/ReplaceProgram.h"

#include "core/Paths.h"
#include "platform/FileLock.h"
#include "platform/StartProcess.h"
#include "update/Log.h"
#include "update/PrgsDlg.h"
#include "update/VersionKey.h"

#include <filesystem>

namespace fs = std::filesystem;

namespace {
const char* kNewName = "NewOrvn.exe";
const char* kOldName = "OldOrvn.exe";

// A copy of the running program under oldFile: a second name for the same file
// where the file system allows it, else a copy of its bytes.
bool KeepOldProgram(const std::string& current, const std::string& oldFile) {
    std::error_code ec;
    fs::remove(oldFile, ec);
    fs::create_hard_link(current, oldFile, ec);
    if (!ec) return true;
    return fs::copy_file(current, oldFile, fs::copy_options::overwrite_existing, ec) && !ec;
}
} // namespace

bool SwapProgramFile(const std::string& current, const std::string& newFile, const std::string& oldFile) {
    std::error_code ec;
    const fs::file_status now = fs::status(current, ec);
    if (ec || !fs::is_regular_file(now) || !fs::is_regular_file(fs::symlink_status(newFile, ec))) {
        qCWarning(lcUpdate) << "nothing to swap:" << current.c_str() << newFile.c_str();
        return false;
    }
    fs::permissions(newFile, now.permissions(), fs::perm_options::replace, ec);
    if (ec) {
        qCWarning(lcUpdate) << "cannot make the new program runnable:" << ec.message().c_str();
        return false;
    }
    // The old program is kept beside the new one until the next start; without
    // that copy the swap still goes on, since the rename alone is complete.
    if (!KeepOldProgram(current, oldFile))
        qCWarning(lcUpdate) << "cannot keep the old program as" << oldFile.c_str();
    fs::rename(newFile, current, ec);
    if (ec) {
        qCWarning(lcUpdate) << "cannot move the new program into place:" << ec.message().c_str();
        std::error_code ignored;
        fs::remove(oldFile, ignored);
        return false;
    }
    return true;
}

ReplaceOutcome ReplaceProgram(const std::string& address, const std::string& publishedKey,
                              const UpdateContext& context) {
    const std::string& program = context.programPath;
    const auto folder = MakeModulePath(program, "");
    if (!folder) {
        qCWarning(lcUpdate) << folder.error().what.c_str();
        return ReplaceOutcome::NoDownload;
    }
    const std::string newFile = *folder + kNewName, oldFile = *folder + kOldName,
                      lockPath = *folder + kUpdateLockName;
    // One launcher process at a time downloads, checks and swaps: the names
    // beside the program are shared. Another one busy with it is not waited for
    // (a download takes long); this start goes on as after a failed download,
    // and its file is left alone.
    platform::FileLock lock(lockPath, platform::LockWait::Try);
    if (!lock.Held()) {
        qCWarning(lcUpdate) << "another launcher process is updating the program; this one does not";
        return ReplaceOutcome::NoDownload;
    }

    CPrgsDlg dlg;
    dlg.m_url = address;
    dlg.m_path = newFile;
    dlg.m_allowDomains = context.portal.allowDomains;
    const int result = dlg.DoModal();

    std::error_code ec;
    bool swapped = false;
    if (result == CDlgEx::IDOK) {
        // The digest was taken as the file arrived; read from the file only
        // when that is missing.
        std::string md5 = dlg.m_md5;
        if (md5.empty()) {
            auto fromFile = FileMd5Hex(newFile);
            if (!fromFile) qCWarning(lcUpdate) << fromFile.error().what.c_str();
            md5 = fromFile.value_or(std::string());
        }
        if (md5.empty() || !KeyNamesFile(publishedKey, md5)) {
            qCWarning(lcUpdate).nospace()
                << "the downloaded file (MD5 " << md5.c_str() << ") does not match the published key \""
                << publishedKey.c_str() << "\"; it is not installed";
        } else {
            swapped = SwapProgramFile(program, newFile, oldFile);
        }
    }
    if (swapped) return ReplaceOutcome::Replaced;
    fs::remove(newFile, ec);
    return result == CDlgEx::IDOK ? ReplaceOutcome::Refused : ReplaceOutcome::NoDownload;
}

void RemoveUpdateLeftovers(const UpdateContext& context) {
    const std::string& program = context.programPath;
    const auto beside = MakeModulePath(program, "");
    if (!beside) return;
    const std::string oldFile = *beside + kOldName, newFile = *beside + kNewName,
                      lockPath = *beside + kUpdateLockName;
    std::error_code ec;
    const fs::path folder = fs::path(program).parent_path();
    if (!fs::equivalent(folder, InstallFolder(), ec)) return;
    // While another process updates, both names are its own.
    platform::FileLock lock(lockPath, platform::LockWait::Try);
    if (!lock.Held()) return;
    fs::remove(oldFile, ec);
    fs::remove(newFile, ec); // from a download that was cut off
}
