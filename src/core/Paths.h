#pragma once
// Where the launcher keeps its files.
#include <string>
#include <string_view>

// $XDG_DATA_HOME/6182/GameLogin
std::string InstallFolder();
// The statistics file inside the install folder.
std::string StatisticPath();
// The running program's folder joined with name; false (and "") when the program
// path has no folder.
bool MakeModulePath(std::string_view name, std::string& out);
// The same beside the program file at programPath.
bool MakeModulePath(const std::string& programPath, std::string_view name, std::string& out);
