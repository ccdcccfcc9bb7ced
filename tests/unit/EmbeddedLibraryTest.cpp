/*
 * Tests loading a shared library from bytes in memory. The loader writes a verified copy into the
 * first fit folder of a list, or loads from memory when the list is empty. The tests also cover
 * the helpers that name copies, list them and remove stale ones. The probe library, read from the
 * path in EMBEDDED_PROBE, exports EmbeddedProbeAnswer returning 42 and imports EmbeddedProbeHost
 * from this program. Each case runs in its own TempHome, so every folder starts fresh.
 */
#include "platform/EmbeddedLibrary.h"
#include "platform/Md5.h"
#include "support/TempHome.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <regex>
#include <set>
#include <string>

#ifndef EMBEDDED_PROBE
#error "EMBEDDED_PROBE must name the probe library"
#endif

// What the probe library takes from the program that loads it.
extern "C" __attribute__((visibility("default"))) int EmbeddedProbeHost() {
    // Exported with default visibility so the probe can resolve it from this program when it is
    // loaded.
    return 2;
}

namespace {

namespace fs = std::filesystem;
using platform::EmbeddedLibrary;

// Reads the whole file as binary.
std::string Image(const char* path) {
    return TempHome::ReadFile(path);
}

const unsigned char* Bytes(const std::string& s) {
    return reinterpret_cast<const unsigned char*>(s.data());
}

std::string CopyName(const std::string& image) {
    return platform::LibraryCopyName("embedded-probe", Bytes(image), image.size());
}

// lstat makes a link report its own inode. A missing path gives 0.
ino_t Inode(const std::string& path) {
    struct stat st {};
    return ::lstat(path.c_str(), &st) == 0 ? st.st_ino : 0;
}

std::set<std::string> Names(const std::string& folder) {
    std::set<std::string> names;
    for (const auto& e : fs::directory_iterator(folder))
        names.insert(e.path().filename().string());
    return names;
}

// Gives -1 when the symbol is absent, which keeps a lookup failure apart from the expected 42.
int Answer(const EmbeddedLibrary& library) {
    auto answer = reinterpret_cast<int (*)()>(library.Symbol("EmbeddedProbeAnswer"));
    return answer ? answer() : -1;
}

TEST(EmbeddedLibrary, CopyIsNamedAfterTheBuildIdOrElseTheDigest) {
    const std::string probe = Image(EMBEDDED_PROBE);
    // A real probe has a build-id note, so its name carries 40 lowercase hex digits.
    EXPECT_TRUE(std::regex_match(CopyName(probe), std::regex("embedded-probe-[0-9a-f]{40}\\.so")))
        << CopyName(probe);
    // Without a build-id note (not even an ELF header): the image's MD5 digest.
    const std::string garbage(100, 'x');
    // The expected name uses the MD5 of the whole image, computed here the same way.
    platform::Md5 md5;
    md5.Update(garbage.data(), garbage.size());
    EXPECT_EQ(CopyName(garbage), "embedded-probe-" + md5.HexDigest() + ".so");
}

// The copy lands in a folder made for it, is loaded from there under its real
// path, is taken as it is by the next load and binds to this program.
TEST(EmbeddedLibrary, LoadsFromACopyInTheFolderAndReusesIt) {
    TempHome home;
    const std::string folder = home.Root() + "/cache/lib";
    const std::string image = Image(EMBEDDED_PROBE);
    ASSERT_FALSE(image.empty());
    // The folder does not exist yet. The loader creates it, with owner-only permissions as checked
    // below.
    EmbeddedLibrary library("embedded-probe", Bytes(image), image.size(), {folder});
    ASSERT_TRUE(library.IsLoaded()) << library.Error();
    const std::string copy = folder + "/" + CopyName(image);
    EXPECT_EQ(library.Path(), copy);
    EXPECT_EQ(Answer(library), 42);
    EXPECT_EQ(library.Symbol("NoSuchSymbol"), nullptr);
    EXPECT_EQ(TempHome::ReadFile(copy), image);
    // The copy's path appears among this process's mappings, so the library was mapped from that
    // file and not from memory.
    EXPECT_NE(TempHome::ReadFile("/proc/self/maps").find(copy), std::string::npos);
    EXPECT_EQ(fs::status(folder).permissions(), fs::perms::owner_all);
    // Neither the owner nor others may write to the copy once it is in place.
    EXPECT_EQ(fs::status(copy).permissions() & (fs::perms::owner_write | fs::perms::others_write),
              fs::perms::none);
    EXPECT_EQ(Names(folder), std::set<std::string>{CopyName(image)}) << "a temporary file was left";

    // A second load of the same image must accept the existing copy, so its inode stays the same.
    const ino_t first = Inode(copy);
    EmbeddedLibrary again("embedded-probe", Bytes(image), image.size(), {folder});
    ASSERT_TRUE(again.IsLoaded()) << again.Error();
    EXPECT_EQ(Inode(copy), first) << "a good copy was written again";
}

// A folder that cannot hold the copy is passed over for the next one; a copy
// that differs from the image, or is not a plain file, is replaced; with no
// folder at all the library still loads, from memory.
TEST(EmbeddedLibrary, PassesOverUnfitFoldersAndReplacesWrongCopies) {
    const std::string image = Image(EMBEDDED_PROBE);
    const std::string name = CopyName(image);
    const struct {
        const char* what;
        std::function<std::string(const std::string& root)> prepare; // the unfit folder, or ""
        std::function<void(const std::string& good)> plant;          // in the good folder
    } cases[] = {
        {"others may write to the folder",
         [](const std::string& root) {
             fs::create_directories(root + "/open");
             // perms::all is mode 0777.
             fs::permissions(root + "/open", fs::perms::all);
             return root + "/open";
         },
         nullptr},
        {"its group may write to the folder",
         [](const std::string& root) {
             fs::create_directories(root + "/group");
             // Mode 0770: writable by the group.
             fs::permissions(root + "/group", fs::perms::owner_all | fs::perms::group_all);
             return root + "/group";
         },
         nullptr},
        {"a file, not a folder",
         [](const std::string& root) {
             TempHome::WriteFile(root + "/file", "x");
             return root + "/file";
         },
         nullptr},
        {"a relative path", [](const std::string&) { return std::string("relative/lib"); }, nullptr},
        {"a copy cut short", nullptr,
         [&](const std::string& good) {
             TempHome::WriteFile(good + "/" + name, image.substr(0, image.size() / 2));
         }},
        {"a copy with other bytes", nullptr,
         [&](const std::string& good) {
             std::string other = image;
             // The length is unchanged, so only a content check can catch this copy.
             other[other.size() / 2] ^= 0x55;
             TempHome::WriteFile(good + "/" + name, other);
         }},
        {"a copy others may write to", nullptr,
         [&](const std::string& good) {
             TempHome::WriteFile(good + "/" + name, image);
             fs::permissions(good + "/" + name, fs::perms::all);
         }},
        {"a link in the copy's place", nullptr,
         [&](const std::string& good) {
             TempHome::WriteFile(good + "/elsewhere.so", image);
             // The link points at identical bytes but must still be replaced by a regular file, as
             // checked below.
             fs::create_symlink(good + "/elsewhere.so", good + "/" + name);
         }},
    };
    for (const auto& c : cases) {
        TempHome home;
        const std::string good = home.Root() + "/good";
        fs::create_directories(good);
        std::vector<std::string> folders;
        // The unfit folder comes first, so a copy in the good folder proves the unfit one was
        // passed over.
        if (c.prepare) folders.push_back(c.prepare(home.Root()));
        folders.push_back(good);
        if (c.plant) c.plant(good);
        EmbeddedLibrary library("embedded-probe", Bytes(image), image.size(), folders);
        ASSERT_TRUE(library.IsLoaded()) << c.what << ": " << library.Error();
        EXPECT_EQ(library.Path(), good + "/" + name) << c.what;
        EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(good + "/" + name))) << c.what;
        EXPECT_EQ(TempHome::ReadFile(good + "/" + name), image) << c.what;
        EXPECT_EQ(Answer(library), 42) << c.what;
        // Only cases whose unfit entry is a real directory can be checked for stray files.
        if (c.prepare && fs::is_directory(folders.front())) {
            EXPECT_TRUE(fs::is_empty(folders.front())) << c.what << ": written to the unfit folder";
        }
    }

    // With an empty folder list the library comes from a memfd, and Path reports "/memfd:" plus
    // the name.
    EmbeddedLibrary fromMemory("embedded-probe", Bytes(image), image.size(), {});
    ASSERT_TRUE(fromMemory.IsLoaded()) << fromMemory.Error();
    EXPECT_EQ(fromMemory.Path(), "/memfd:embedded-probe");
    EXPECT_EQ(Answer(fromMemory), 42);
}

// A folder mounted noexec cannot map the copy: the next folder takes it.
TEST(EmbeddedLibrary, PassesOverAFolderMountedNoexec) {
    TempHome home;
    const std::string noexec = home.Root() + "/noexec", good = home.Root() + "/good";
    fs::create_directories(noexec);
    fs::permissions(noexec, fs::perms::owner_all);
    // Mounting needs privileges, so without them the test is skipped rather than failed.
    if (::mount("tmpfs", noexec.c_str(), "tmpfs", MS_NOEXEC, "mode=0700") != 0)
        GTEST_SKIP() << "cannot mount a noexec tmpfs here: " << std::strerror(errno);
    const std::string image = Image(EMBEDDED_PROBE);
    EmbeddedLibrary library("embedded-probe", Bytes(image), image.size(), {noexec, good});
    EXPECT_TRUE(library.IsLoaded()) << library.Error();
    EXPECT_EQ(library.Path(), good + "/" + CopyName(image));
    EXPECT_TRUE(fs::is_empty(noexec));
    ::umount(noexec.c_str());
}

TEST(EmbeddedLibrary, ABadImageIsAnErrorNotACrashAndLeavesNoCopy) {
    const std::string missing = Image(EMBEDDED_PROBE_MISSING);
    const std::string probe = Image(EMBEDDED_PROBE);
    const std::string garbage(4096, 'x');
    std::string otherMachine = probe; // a sound header, for another processor
    otherMachine[18] = 0x28;          // e_machine: ARM
    otherMachine[19] = 0;
    const struct {
        const char* what;
        std::string image;
        const char* saying;
    } cases[] = {
        {"no image", "", "no image"},
        {"not a library", garbage, "ELF"},
        {"a library cut short", probe.substr(0, probe.size() / 3), ""},
        {"a library for another processor", otherMachine, ""},
        {"a symbol the program lacks", missing, "EmbeddedProbeMissing"},
    };
    for (const auto& c : cases) {
        TempHome home;
        const std::string folder = home.Root() + "/lib";
        fs::create_directories(folder);
        EmbeddedLibrary library("embedded-bad", Bytes(c.image), c.image.size(), {folder});
        EXPECT_FALSE(library.IsLoaded()) << c.what;
        EXPECT_FALSE(library.Error().empty()) << c.what;
        // An empty `saying` is always found at position 0, so those cases only require that some
        // error was given.
        EXPECT_NE(library.Error().find(c.saying), std::string::npos) << c.what << ": " << library.Error();
        EXPECT_EQ(library.Symbol("EmbeddedProbeAnswer"), nullptr) << c.what;
        EXPECT_TRUE(library.Path().empty()) << c.what;
        // A failed load must not leave its copy behind in the folder.
        EXPECT_TRUE(fs::is_empty(folder)) << c.what << ": a copy that cannot be loaded was left";
    }
}

// The clean-up takes the copies of other builds and the remains of cut-off
// writes, but neither the copy it keeps, nor one a process holds (a process
// that loaded it), nor a write under way, nor anything not named as a copy.
TEST(EmbeddedLibrary, RemovesOnlyUnusedCopiesOfOtherBuilds) {
    TempHome home;
    const std::string folder = home.Root() + "/lib";
    fs::create_directories(folder);
    // Copy names are the prefix, a dash, 40 hex digits and ".so". A dot in front and a random
    // suffix mark a write in progress.
    const std::string current = "probe-" + std::string(40, 'a') + ".so";
    const std::string stale = "probe-" + std::string(40, 'b') + ".so";
    const std::string inUse = "probe-" + std::string(40, 'c') + ".so";
    const std::string cutOff = ".probe-" + std::string(40, 'd') + ".so-Ab12Cd";
    const std::string writing = ".probe-" + std::string(40, 'e') + ".so-Xy34Zw";
    // None of these match the copy pattern: a wrong suffix, non-hex text, no digits, another
    // prefix, or 32 digits followed by more text.
    const std::set<std::string> others = {"probe-notes.txt", "probe-XYZ.so", "probe-.so",
                                          "other-" + std::string(40, 'f') + ".so",
                                          "probe-" + std::string(32, '1') + ".so.keep"};
    for (const std::string& f : {current, stale, inUse, cutOff, writing})
        TempHome::WriteFile(folder + "/" + f, "x");
    for (const std::string& f : others)
        TempHome::WriteFile(folder + "/" + f, "x");
    // A link named like a copy is listed as a copy but is kept by the removal.
    const std::string link = "probe-" + std::string(40, '0') + ".so";
    fs::create_symlink(folder + "/probe-notes.txt", folder + "/" + link);
    const int held = ::open((folder + "/" + inUse).c_str(), O_RDONLY | O_CLOEXEC);
    const int written = ::open((folder + "/" + writing).c_str(), O_RDONLY | O_CLOEXEC);
    // A shared lock stands for a process that loaded the copy; an exclusive lock stands for a
    // write under way.
    ASSERT_EQ(::flock(held, LOCK_SH), 0);
    ASSERT_EQ(::flock(written, LOCK_EX), 0);

    const auto copies = platform::LibraryCopies(folder, "probe");
    EXPECT_EQ(std::set<std::string>(copies.begin(), copies.end()),
              (std::set<std::string>{folder + "/" + current, folder + "/" + stale, folder + "/" + inUse,
                                     folder + "/" + link}));

    // Keeps current, inUse, writing and the link; removes stale and cutOff.
    platform::RemoveUnusedLibraryCopies(folder, "probe", current);
    std::set<std::string> expected = others;
    expected.insert({current, inUse, writing, link});
    EXPECT_EQ(Names(folder), expected);

    // Once its process has let go, the copy in use goes too.
    ::close(held);
    ::close(written);
    // Closing the descriptors released both locks, so the copy in use and the finished write are
    // now removed.
    platform::RemoveUnusedLibraryCopies(folder, "probe", current);
    expected.erase(inUse);
    expected.erase(writing);
    EXPECT_EQ(Names(folder), expected);
    // A folder that does not exist is left alone and raises nothing.
    platform::RemoveUnusedLibraryCopies(home.Root() + "/missing", "probe", current); // no folder: nothing
}

} // namespace
