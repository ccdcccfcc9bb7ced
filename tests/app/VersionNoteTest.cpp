// The version note of a program file, read without running it, and the rule it
// serves: never an older program over a newer one.
#include "core/Constants.h"
#include "core/ProgramVersion.h"
#include "support/TempHome.h"
#include "support/VersionedCopy.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace {

namespace fs = std::filesystem;
const std::string kLauncher = std::string(ORVANE_BUILD_DIR) + "/quillet3";

std::string WithVersion(const std::string& to, const std::string& version) {
    return VersionedCopy(kLauncher, to, version);
}

TEST(ProgramVersion, ParsedOnlyWhenWellFormedAndComparedPartByPart) {
    EXPECT_EQ(ParseProgramVersion("3.0.0.1"), (ProgramVersion{{3, 0, 0, 1}}));
    EXPECT_EQ(ParseProgramVersion("10.20.300.4000"), (ProgramVersion{{10, 20, 300, 4000}}));
    for (const char* bad : {"", "3.0.0", "3.0.0.1.2", "3..0.1", ".3.0.0", "3.0.0.1.", "3.0.0.x", "3.0.0.-1",
                            " 3.0.0.1", "1234567890.0.0.0"})
        EXPECT_EQ(ParseProgramVersion(bad), std::nullopt) << bad;
    EXPECT_LT(*ParseProgramVersion("9.9.9.9"), *ParseProgramVersion("10.0.0.0"));
    EXPECT_LT(*ParseProgramVersion("3.0.0.1"), *ParseProgramVersion("3.0.0.10"));
    EXPECT_EQ(RunningVersion(), *ParseProgramVersion(kAppVersion));
}

TEST(ProgramVersion, ReadFromTheFileAndAnythingElseCountsAsNone) {
    TempHome home;
    const std::string root = home.Root();
    EXPECT_EQ(ProgramFileVersion(kLauncher), RunningVersion());
    EXPECT_EQ(ProgramFileVersion(WithVersion(root + "/newer", "9.1.0.2")), (ProgramVersion{{9, 1, 0, 2}}));
    EXPECT_EQ(ProgramFileVersion(WithVersion(root + "/broken", "9.x.0.2")), std::nullopt);
    // Cut short: the section table lies at the file's end.
    const std::string whole = TempHome::ReadFile(kLauncher);
    TempHome::WriteFile(root + "/cut", whole.substr(0, whole.size() / 2));
    TempHome::WriteFile(root + "/script", "#!/bin/sh\necho ORVANE-VERSION 9.0.0.0\n");
    TempHome::WriteFile(root + "/empty", "");
    for (const std::string& other : {root + "/cut", root + "/script", root + "/empty", root + "/missing", root,
                                    std::string("/bin/sh")})
        EXPECT_EQ(ProgramFileVersion(other), std::nullopt) << other;

    // The copy step: over the same, an older, a foreign or no program; never a newer one.
    const ProgramVersion running = RunningVersion();
    EXPECT_TRUE(MayReplaceProgram(running, kLauncher));
    EXPECT_TRUE(MayReplaceProgram(running, WithVersion(root + "/older", "2.9.9.9")));
    EXPECT_TRUE(MayReplaceProgram(running, root + "/cut"));
    EXPECT_TRUE(MayReplaceProgram(running, root + "/missing"));
    EXPECT_FALSE(MayReplaceProgram(running, root + "/newer"));
    EXPECT_FALSE(MayReplaceProgram(running, WithVersion(root + "/patch", "3.0.0.2")));
}

} // namespace
