#pragma once
// Writing a file whole: the bytes go to a temporary file beside the target, which
// then replaces the target in one rename. The target never holds a partial file,
// and a link or a stranger's file planted at the path is replaced, never written
// through.
#include "platform/Result.h"

#include <cstddef>
#include <optional>
#include <string>

namespace platform {

class FileReplacer {
public:
    // mode: the permission bits of the new file.
    explicit FileReplacer(std::string path, unsigned mode = 0600);
    ~FileReplacer();
    FileReplacer(const FileReplacer&) = delete;
    FileReplacer& operator=(const FileReplacer&) = delete;

    // After a failure (of the temporary file's creation, or a write) every write
    // gives that failure again and writes nothing.
    Result<> Write(const void* data, std::size_t size);
    // Flushes the file to disk and renames it over the target; the first failure
    // of any step (and the target untouched) otherwise.
    Result<> Commit();

private:
    std::string m_path;
    std::string m_temp;
    int m_fd = -1;
    std::optional<Error> m_failed; // the first failure
};

// Copies from to to through a FileReplacer with from's permission bits.
Result<> CopyFileReplacing(const std::string& from, const std::string& to);
// True when a process is running the program file at path (it cannot be opened
// for writing: ETXTBSY).
bool IsProgramRunning(const std::string& path);
// Appends size bytes to the file, creating it (mode 0600) when missing; a
// symbolic link at path is not followed. The bytes written (fewer than size when
// the disk filled up part-way), or why none were.
Result<std::size_t> AppendToFile(const std::string& path, const void* data, std::size_t size);

} // namespace platform
