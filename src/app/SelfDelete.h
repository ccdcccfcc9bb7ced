#pragma once
// The script that removes the program file once no process runs it any more.
#include <string>
#include <string_view>
#include <vector>

// text as one word for sh: in single quotes, each ' written as '\''.
std::string ShellQuote(std::string_view text);

// The POSIX sh script: every second, until the program file is gone, delete it
// unless a process still runs it; then the files installed with it (companions);
// then (programAlone) the other files of its folder and the folder; then the
// script itself. Paths go in quoted, so no character of theirs is ever run.
std::string SelfDeleteScript(const std::string& program, const std::string& folder, const std::string& script,
                             bool programAlone, const std::vector<std::string>& companions = {});

// Writes the script to a new file in the temporary folder and starts it detached
// at the lowest priority. An installed program takes its portal configuration
// with it. The program is alone when its folder holds no other file than those.
void ScheduleSelfDelete();
