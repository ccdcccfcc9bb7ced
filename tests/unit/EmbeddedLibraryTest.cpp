#include "platform/EmbeddedLibrary.h"
#include "support/TempHome.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#ifndef EMBEDDED_PROBE
#error "EMBEDDED_PROBE must name the probe library"
#endif

// What the probe library takes from the program that loads it.
extern "C" __attribute__((visibility("default"))) int EmbeddedProbeHost() {
    return 2;
}

namespace {

using platform::EmbeddedLibrary;

std::string Image(const char* path) {
    return TempHome::ReadFile(path);
}

const unsigned char* Bytes(const std::string& s) {
    return reinterpret_cast<const unsigned char*>(s.data());
}

TEST(EmbeddedLibrary, LoadsFromMemoryAndBindsToTheProgram) {
    TempHome home;
    // The temporary folder is the home's for this test: a fallback file would show there.
    struct TemporaryFolder {
        explicit TemporaryFolder(const std::string& dir) { setenv("TMPDIR", dir.c_str(), 1); }
        ~TemporaryFolder() { unsetenv("TMPDIR"); }
    } tmp(home.Root());
    const std::string image = Image(EMBEDDED_PROBE);
    ASSERT_FALSE(image.empty());
    EmbeddedLibrary library("embedded-probe", Bytes(image), image.size());
    ASSERT_TRUE(library.IsLoaded()) << library.Error();
    auto answer = reinterpret_cast<int (*)()>(library.Symbol("EmbeddedProbeAnswer"));
    ASSERT_NE(answer, nullptr);
    EXPECT_EQ(answer(), 42);
    EXPECT_EQ(library.Symbol("NoSuchSymbol"), nullptr);
    // Loaded from a file in memory: nothing was written to the temporary folder.
    EXPECT_NE(TempHome::ReadFile("/proc/self/maps").find("/memfd:embedded-probe"), std::string::npos);
    for (const auto& entry : std::filesystem::directory_iterator(home.Root()))
        EXPECT_EQ(entry.path().filename().string().rfind(".quillet3-", 0), std::string::npos) << entry.path();
}

TEST(EmbeddedLibrary, ABadImageIsAnErrorNotACrash) {
    const std::string missing = Image(EMBEDDED_PROBE_MISSING);
    const std::string probe = Image(EMBEDDED_PROBE);
    const std::string garbage(4096, 'x');
    const struct {
        const char* what;
        std::string image;
        const char* saying;
    } cases[] = {
        {"no image", "", "no image"},
        {"not a library", garbage, "ELF"},
        {"a library cut short", probe.substr(0, probe.size() / 3), ""},
        {"a symbol the program lacks", missing, "EmbeddedProbeMissing"},
    };
    for (const auto& c : cases) {
        EmbeddedLibrary library("embedded-bad", Bytes(c.image), c.image.size());
        EXPECT_FALSE(library.IsLoaded()) << c.what;
        EXPECT_FALSE(library.Error().empty()) << c.what;
        EXPECT_NE(library.Error().find(c.saying), std::string::npos) << c.what << ": " << library.Error();
        EXPECT_EQ(library.Symbol("EmbeddedProbeAnswer"), nullptr) << c.what;
    }
}

} // namespace
