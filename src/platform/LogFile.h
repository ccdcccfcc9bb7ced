#pragma once
// A log file that any number of processes append to at once: "<name>" in a
// folder, with at most files - 1 older ones beside it ("<name>.1" the newest of
// them); when a line would take the file past its cap, the files move up one
// number and the oldest is dropped.
//
// Every line goes out as one write(2) to a file opened with O_APPEND, so lines of
// different processes never mix within a line; the rotation is done under an
// advisory lock on the folder and checked again once the lock is held, so two
// processes never rotate for the same full file. Nothing here ever blocks or
// fails its caller for long: a folder that cannot be made or written, a full
// disk, a file that went away all just lose the line.
#include <cstddef>
#include <string>
#include <string_view>

namespace platform {

struct LogLimits {
    std::size_t maxFileBytes = 1024 * 1024; // a file is rotated before it grows past this
    int files = 3;                          // the log itself and the older files kept
};

class LogFile {
public:
    LogFile() = default;
    LogFile(std::string folder, std::string name, LogLimits limits = {});

    // Appends line, which should end with '\n' and hold no other. The folder
    // is made (mode 0700) when missing. False when the line was not written whole.
    bool Append(std::string_view line);

    // The log's path ("" for a default-constructed one).
    const std::string& Path() const { return m_path; }
    // The path of the file number n older than the log ("<name>.n"; 0: the log).
    std::string OlderPath(int n) const;

private:
    int OpenForAppend();
    void RotateIfFull(std::size_t incoming);

    std::string m_folder;
    std::string m_path;
    LogLimits m_limits;
};

// Appends a whole line to the file at path without allocating, rotating or
// making folders: the last word of a process that is crashing. Async-signal-safe.
bool AppendLogLineRaw(const char* path, const char* line, std::size_t size);

} // namespace platform
