#pragma once
// JSON string literals for the request log and the control queue.
#include <string>

// s as a JSON string literal, quotes included; bytes of 0x80 and above pass
// through unchanged (UTF-8 stays UTF-8).
std::string JsonString(const std::string& s);
