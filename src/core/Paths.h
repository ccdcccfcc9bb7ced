#pragma once
// Where the launcher keeps its files.
#include "platform/Result.h"

#include <string>
#include <string_view>

// $XDG_DATA_HOME/6182/GameLogin
std::string InstallFolder();
// The statistics file inside the install folder.
std::string StatisticPath();
// The running program's folder joined with name; an error when the program path
// has no folder.
platform::Result<std::string> MakeModulePath(std::string_view name);
// The same beside the program file at programPath.
platform::Result<std::string> MakeModulePath(const std::string& programPath, std::string_view name);
