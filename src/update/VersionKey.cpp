/*
 * Builds and checks version keys from MD5 digests. LocalVersionKey makes the running program's
 * key, and KeyNamesFile accepts a published key for a downloaded file.
 */
#include "update/VersionKey.h"

#include "platform/Md5.h"
#include "platform/TextUtil.h"

#include <algorithm>

namespace {
constexpr std::size_t kKeyLength = 32;
constexpr std::size_t kShortestDigest = 24;

bool AllDecimal(std::string_view s) {
    return !s.empty() && std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
}
} // namespace

platform::Result<std::string> FileMd5Hex(const std::string& path) {
    return platform::Md5HexOfFile(path);
}

std::string VersionDigits(std::string_view version) {
    std::string digits;
    for (char c : version)
        if (c != '.') digits += c;
    return digits;
}

std::string LocalVersionKey(std::string_view md5Hex, std::string_view version) {
    const std::string digits = VersionDigits(version);
    // If there are more version digits than digest digits, the cut is zero and only the digits
    // remain; "3001" on a 32-digit digest keeps 28.
    const std::size_t cut = md5Hex.size() > digits.size() ? md5Hex.size() - digits.size() : 0;
    return std::string(md5Hex.substr(0, cut)) + digits;
}

bool KeyNamesFile(std::string_view key, std::string_view md5Hex) {
    if (key.size() != kKeyLength || md5Hex.size() != kKeyLength) return false;
    // Tries each split from 24 to 31. A key of 28 digest digits plus "3001" matches at cut 28, or
    // earlier if digest digits 25 to 28 are themselves decimal.
    for (std::size_t cut = kShortestDigest; cut < kKeyLength; ++cut)
        if (platform::EqualsNoCase(key.substr(0, cut), md5Hex.substr(0, cut)) && AllDecimal(key.substr(cut)))
            return true;
    return false;
}
