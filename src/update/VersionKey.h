#pragma once
// The version key that names a program file: the start of its MD5 digest
// followed by the digits of its version.
#include "platform/Result.h"

#include <string>
#include <string_view>

// The file's MD5 digest as 32 lower-case hexadecimal digits, or why the file
// could not be read.
platform::Result<std::string> FileMd5Hex(const std::string& path);

// The version's digits ("3.0.0.1" gives "3001").
std::string VersionDigits(std::string_view version);

// The key of a file with this digest and version: the digest cut to its length
// minus the number of version digits, then those digits. "3.0.0.1" keeps 28
// hexadecimal digits and appends "3001".
std::string LocalVersionKey(std::string_view md5Hex, std::string_view version);

// Whether a published key can name the file with this digest: 32 characters, the
// digest's first 24 to 31 hexadecimal digits (letter case ignored) followed by
// nothing but decimal digits.
bool KeyNamesFile(std::string_view publishedKey, std::string_view md5Hex);
