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
    return static_cast<int>(info.number_entry);
}

bool ZipArchive::ExtractEntry(int index, const std::string& path, unsigned mode) {
    auto zip = static_cast<unzFile>(m_handle);
    if (index < 0 || unzGoToFirstFile(zip) != UNZ_OK) return false;
    for (int i = 0; i < index; ++i)
        if (unzGoToNextFile(zip) != UNZ_OK) return false;
    if (unzOpenCurrentFile(zip) != UNZ_OK) return false;
    FileReplacer out(path, mode);
    char buf[65536];
    int n;
    while ((n = unzReadCurrentFile(zip, buf, sizeof buf)) > 0)
        out.Write(buf, static_cast<std::size_t>(n));
    // Closing checks the CRC of an entry read to its end.
    bool ok = n == 0 && unzCloseCurrentFile(zip) == UNZ_OK;
    if (n != 0) unzCloseCurrentFile(zip);
    return ok && out.Commit();
}

} // namespace platform
