#pragma once
// Reads one named section of an ELF program file without running or loading it.
#include <cstddef>
#include <optional>
#include <string>

namespace platform {

// The bytes of the section called name in the 64-bit little-endian ELF file at
// path, when it holds at most maxBytes of file data. Nothing for a file that is
// missing, unreadable, not such an ELF file, damaged (tables or the section
// pointing past the file's end) or without that section.
std::optional<std::string> ReadElfSection(const std::string& path, const std::string& name,
                                          std::size_t maxBytes = 4096);

} // namespace platform
