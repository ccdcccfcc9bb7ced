#pragma once
#include <string>
// Downloads the program file at address and moves it into place; true when the
// new file is in place.
bool ReplaceProgram(const std::string& address);
