#pragma once
// The launcher's log file: every process of the launcher appends its messages of
// warning level and above to one log (LogFolder(), core/LogLine.h), and, when the
// user turns categories on with QT_LOGGING_RULES (or QT_LOGGING_CONF), every
// message those let through. Each line names the process and its role. Messages
// still go to standard error as before; a log that cannot be written is passed
// over without a word.
#include "core/RunMode.h"

#include <string>
#include <vector>

// Opens the log for a process started with args (args[0] the program) and
// classified as start, writes its first line (what it was started with) and
// takes over Qt's message output. Called once, early in main.
void OpenProcessLog(const std::vector<std::string>& args, const RunStart& start);
// The process's last line, with its exit code.
void CloseProcessLog(int exitCode);
// The log's path ("" before OpenProcessLog).
std::string ProcessLogPath();
// Appends that the process crashed with signal, naming the dump file, if any.
// Async-signal-safe: for the crash filter.
void NoteCrashInLog(int signal, const char* dumpPath);
