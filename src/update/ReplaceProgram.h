#pragma once
// Downloading the published program file and swapping it in for the running one.
#include "update/UpdateContext.h"

#include <string>

// The lock file beside the program held while one launcher process downloads,
// checks and swaps the program (present only while one holds it).
inline constexpr const char* kUpdateLockName = "NewOrvn.lock";

enum class ReplaceOutcome {
    Replaced,   // the new program file is in place
    Refused,    // the whole file arrived but was not put in place (see below)
    NoDownload, // the download failed or was cancelled, or another process updates
};

// Downloads the file at address to "NewOrvn.exe" beside the program while the
// progress dialog is shown, checks that publishedKey names the downloaded file
// (KeyNamesFile), and swaps it in at the program path. Unless Replaced, the
// download is removed and the program file is untouched: Refused when the file
// arrived whole but the key does not name it or the swap failed. While another
// launcher process holds the update lock, nothing is done: NoDownload.
ReplaceOutcome ReplaceProgram(const std::string& address, const std::string& publishedKey,
                              const UpdateContext& context = {});

// Puts newFile at current and keeps what was there as oldFile. The new file
// takes the permission bits of the current one (so it stays executable), and
// it replaces the current file in one atomic rename, so the program path holds
// a runnable program at every moment. False when the swap failed: the program
// file is then as it was, oldFile is gone and newFile is left for the caller.
bool SwapProgramFile(const std::string& current, const std::string& newFile, const std::string& oldFile);

// Removes what an earlier update left beside the program ("OldOrvn.exe", and
// "NewOrvn.exe" of a download that was cut off); run once at start. Only a
// program in the install folder has such leftovers: files of those names beside
// a program anywhere else (a download folder) are not the launcher's and stay.
// Nothing is removed while another launcher process holds the update lock.
void RemoveUpdateLeftovers(const UpdateContext& context = {});
