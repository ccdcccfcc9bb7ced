#pragma once
// A copy of a program file whose version note names another version: the note's
// "ORVANE-VERSION <version>" with a version text of the same length put in.
#include "core/Constants.h"
#include "support/TempHome.h"

#include <gtest/gtest.h>

#include <string>

inline std::string VersionedCopy(const std::string& program, const std::string& to, const std::string& version) {
    std::string bytes = TempHome::ReadFile(program);
    const std::string note = std::string("ORVANE-VERSION ") + kAppVersion;
    const auto at = bytes.find(note);
    EXPECT_NE(at, std::string::npos);
    EXPECT_EQ(bytes.find(note, at + 1), std::string::npos) << "the note is not unique";
    EXPECT_EQ(version.size(), std::string(kAppVersion).size());
    if (at != std::string::npos) bytes.replace(at + note.size() - version.size(), version.size(), version);
    TempHome::WriteFile(to, bytes);
    std::filesystem::permissions(to, std::filesystem::perms::owner_all);
    return to;
}
