#pragma once
// A file written from the start, never through a link.
#include "platform/Result.h"

#include <cstddef>
#include <string>

namespace platform {

class OutputFile {
public:
    OutputFile() = default;
    ~OutputFile();
    OutputFile(const OutputFile&) = delete;
    OutputFile& operator=(const OutputFile&) = delete;

    // Creates or truncates the regular file at path. A symbolic link at the path
    // is replaced by a new file (what it points to stays as it is); anything else
    // that is not a regular file (a FIFO, a folder, a device) makes the open fail
    // without blocking.
    Result<> Open(const std::string& path);
    bool IsOpen() const { return m_fd >= 0; }
    // Writes all of data; false on any error.
    Result<> Write(const char* data, std::size_t size);
    // Closes the file; false when the file was not open or a write-back failed.
    Result<> Close();

private:
    int m_fd = -1;
    std::string m_path;
};

} // namespace platform
