/*
 * Reads a ZIP archive through minizip and writes one entry at a time to a file the caller names.
 * Open is the only way to build the object, so the handle is never null, and the destructor closes
 * it. ExtractEntry moves minizip's current-entry cursor starting from the first entry on every
 * call, so entries may be extracted in any order. It streams the inflated bytes into a
 * FileReplacer, and that writer's Commit decides the result.
 */
#include "platform/ZipArchive.h"

#include "platform/FileReplacer.h"

#include <minizip/unzip.h>

namespace platform {

std::unique_ptr<ZipArchive> ZipArchive::Open(const std::string& path) {
    unzFile zip = unzOpen64(path.c_str());
    if (!zip) return nullptr;
    return std::unique_ptr<ZipArchive>(new ZipArchive(zip));
}

ZipArchive::~ZipArchive() {
    unzClose(static_cast<unzFile>(m_handle));
}

int ZipArchive::EntryCount() const {
    unz_global_info64 info{};
    if (unzGetGlobalInfo64(static_cast<unzFile>(m_handle), &info) != UNZ_OK) return -1;
    // minizip counts entries in 64 bits; the count is cast to int.
    return static_cast<int>(info.number_entry);
}

Result<> ZipArchive::ExtractEntry(int index, const std::string& path, unsigned mode) {
    auto zip = static_cast<unzFile>(m_handle);
    const std::string entry = "archive entry " + std::to_string(index);
    // Entries are reached by stepping from the first one, index steps in all; an index past the
    // last entry fails on the step that finds no next file.
    if (index < 0 || unzGoToFirstFile(zip) != UNZ_OK) return Fail(entry + ": no such entry");
    for (int i = 0; i < index; ++i)
        if (unzGoToNextFile(zip) != UNZ_OK) return Fail(entry + ": no such entry");
    if (unzOpenCurrentFile(zip) != UNZ_OK) return Fail(entry + ": cannot be opened");
    FileReplacer out(path, mode);
    char buf[65536];
    int n;
    // A read returns the byte count, 0 at the entry's end, or a negative minizip error when the
    // data is damaged; n keeps that last value after the loop.
    while ((n = unzReadCurrentFile(zip, buf, sizeof buf)) > 0)
        (void)out.Write(buf, static_cast<std::size_t>(n)); // a failure comes back from Commit
    // Closing checks the CRC of an entry read to its end.
    if (n != 0) {
        // The entry is closed on this path too, so the archive is left ready to open another
        // entry.
        unzCloseCurrentFile(zip);
        return Fail(entry + ": damaged (error " + std::to_string(n) + " while inflating)");
    }
    if (unzCloseCurrentFile(zip) != UNZ_OK) return Fail(entry + ": its CRC does not match");
    return out.Commit();
}

} // namespace platform
