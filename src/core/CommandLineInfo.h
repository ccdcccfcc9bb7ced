#pragma once
// The two command lines a Linux user tries first: "--help" and "--version". They
// are answered before anything else happens (no network, no file, no window).
#include <optional>
#include <string>
#include <vector>

// The text to print for a command line that is exactly the program and "--help"
// (or "-h") or "--version" (or "-v"); nothing for any other command line, which
// runs as the launcher's run modes decide.
std::optional<std::string> CommandLineInfo(const std::vector<std::string>& args);
