#pragma once
// A ZIP archive opened for reading (minizip), whose entries are written to files.
#include "platform/Result.h"

#include <memory>
#include <string>

namespace platform {

class ZipArchive {
public:
    // Null when the file cannot be opened or is no ZIP archive.
    static std::unique_ptr<ZipArchive> Open(const std::string& path);
    ~ZipArchive();
    ZipArchive(const ZipArchive&) = delete;
    ZipArchive& operator=(const ZipArchive&) = delete;

    // The number of entries; -1 when the archive cannot tell.
    int EntryCount() const;
    // Writes entry index (from 0) to path, replacing the file there as a whole,
    // with the permission bits mode; the entry's own name is not used. False on
    // any error of the archive, the decompression (CRC included) or the file.
    Result<> ExtractEntry(int index, const std::string& path, unsigned mode = 0600);

private:
    explicit ZipArchive(void* handle) : m_handle(handle) {}
    void* m_handle;
};

} // namespace platform
