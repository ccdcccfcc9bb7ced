// The version key, the update check against a local server, and the swap of
// the program file.
#include "update/UpdateCheck.h"
#include "core/PortalConfig.h"
#include "core/RunMode.h"
#include "core/Statistics.h"
#include "mock/TestClock.h"
#include "platform/SettingsStore.h"
#include "platform/StartProcess.h"
#include "support/Process.h"
#include "support/RawHttpServer.h"
#include "support/TempHome.h"
#include "update/ReplaceProgram.h"
#include "update/VersionKey.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <sys/stat.h>

namespace {

namespace fs = std::filesystem;
const std::string kDigest = "0123456789abcdef0123456789abcdef";

// The key keeps 32 characters: the version's digits take the end and the digest fills the rest, so
// "3001" leaves 28 digest digits and "30012" leaves 27.
TEST(VersionKey, DigestCutForTheVersionDigits) {
    EXPECT_EQ(LocalVersionKey(kDigest, "3.0.0.1"), "0123456789abcdef0123456789ab3001");
    EXPECT_EQ(LocalVersionKey(kDigest, "3.0.0.12"), "0123456789abcdef0123456789a30012");
    EXPECT_EQ(VersionDigits("3.0.0.1"), "3001");
}

// A published key names this file when it is 32 characters long, starts with the file's digest in
// either case, cut to at least 24 digits, and ends in decimal version digits.
TEST(VersionKey, PublishedKeyMustNameTheFile) {
    struct Case {
        const char* key;
        bool names;
    };
    const Case cases[] = {
        {"0123456789abcdef0123456789ab3001", true},   // the file's own key
        {"0123456789ABCDEF0123456789AB3001", true},   // upper case
        {"0123456789abcdef0123456789a30012", true},   // another version of the same file
        {"0123456789abcdef0123456720260101", true},   // 24 digest digits: the shortest cut
        {"0123456789abcdef0123456812345678", false},  // 23 digest digits, then 9 of a version
        {"0123456789abcdef0123456789abcdef", false},  // the digest alone, no version
        {"0123456789abcdef0123456789ab300x", false},  // version part not decimal
        {"1123456789abcdef0123456789ab3001", false},  // another file
        {"0123456789abcdef0123456789ab300", false},   // too short
        {"0123456789abcdef0123456789ab30011", false}, // too long
        {"", false},
    };
    // The key is printed with each failure so the failing case can be told apart.
    for (const auto& c : cases)
        EXPECT_EQ(KeyNamesFile(c.key, kDigest), c.names) << c.key;
    // Even the file's own key names nothing when the digest it is checked against is empty.
    EXPECT_FALSE(KeyNamesFile("0123456789abcdef0123456789ab3001", ""));
}

TEST(VersionKey, FileDigestsOverWholeFiles) {
    TempHome home;
    const std::string path = home.Root() + "/f";
    struct Case {
        std::string content;
        const char* md5;
    };
    const Case cases[] = {
        {"", "d41d8cd98f00b204e9800998ecf8427e"},
        {"The quick brown fox jumps over the lazy dog", "9e107d9d372bb6826bd81d3542a419d6"},
    };
    // Each case overwrites the same path, so a digest left from the previous content would show as
    // a mismatch.
    for (const auto& c : cases) {
        TempHome::WriteFile(path, c.content);
        auto out = FileMd5Hex(path);
        ASSERT_TRUE(out) << out.error().what;
        EXPECT_EQ(*out, c.md5);
    }
    // A file larger than one read agrees with md5sum.
    std::string big;
    // The byte pattern repeats every 251 bytes. 3 MiB plus 17 is odd, so no power-of-two read size
    // above one divides the file, and its last read is short.
    for (unsigned i = 0; i < 3 * 1024 * 1024 + 17; ++i)
        big += static_cast<char>(i * 7919u % 251u);
    TempHome::WriteFile(path, big);
    auto out = FileMd5Hex(path);
    ASSERT_TRUE(out);
    std::string sum(32, '\0');
    // md5sum prints the 32 hex digits first, so only those are read and the file name after them
    // is ignored.
    FILE* p = ::popen(("md5sum '" + path + "'").c_str(), "r");
    ASSERT_NE(p, nullptr);
    ASSERT_EQ(std::fread(sum.data(), 1, 32, p), 32u);
    ::pclose(p);
    EXPECT_EQ(*out, sum);

    // No file, a folder, a FIFO: no digest, no wait, and an error that names the file.
    ASSERT_EQ(::mkfifo((home.Root() + "/fifo").c_str(), 0600), 0);
    // A FIFO with no writer could stall a reader. Each call must return an error instead of
    // waiting, and each error text must contain the path it was given.
    for (const std::string& bad : {home.Root() + "/missing", home.Root(), home.Root() + "/fifo"}) {
        auto none = FileMd5Hex(bad);
        ASSERT_FALSE(none);
        EXPECT_NE(none.error().what.find(bad), std::string::npos) << none.error().what;
    }
}

// Builds a whole HTTP/1.1 response whose Content-Length is the exact body size, so the end of the
// body is known from the header.
std::string Answer(const std::string& status, const std::string& body) {
    return "HTTP/1.1 " + status + "\r\nContent-Length: " + std::to_string(body.size()) +
           "\r\nConnection: close\r\n\r\n" + body;
}

class UpdateCheckTest : public ::testing::Test {
protected:
    // Each test gets its own program file under a fresh temporary home. Its digest is required,
    // since the expected keys below are built from it.
    void SetUp() override {
        program = home.Root() + "/prog/quillet3";
        fs::create_directories(home.Root() + "/prog");
        TempHome::WriteFile(program, "the running program");
        md5 = FileMd5Hex(program).value_or("");
        ASSERT_FALSE(md5.empty());
    }
    // The program file and the clock of the fixture, the server as the portal.
    UpdateContext Context(const RawHttpServer& server) const {
        // Only statHost is redirected, to the local server's port, so the configuration request
        // reaches it. The clock is passed by pointer and lives as long as the fixture.
        UpdateContext c{program, PortalConfig::Defaults(), &clock};
        c.portal.statHost = "127.0.0.1:" + std::to_string(server.Port());
        return c;
    }

    TempHome home;
    std::string program, md5;
    // 2026-12-11, a Friday (5), at noon UTC.
    TestClock clock{std::int64_t{1796990400} * 1000};
};

TEST_F(UpdateCheckTest, AnswersFromThePublishedKey) {
    const std::string own = LocalVersionKey(md5, "3.0.0.1");
    std::string upper = own;
    for (char& c : upper)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    const std::string addr = "http://dl.6182yx.com/NewOrvn.exe";
    // The state of the stored update record that a case starts from.
    enum Day { Plain, UpdatedToday, DisabledToday };
    struct Case {
        const char* name;
        RunMode mode;
        UpdateCheckForm form;
        Day day;
        std::string answer;
        std::size_t requests;
        bool newer;
        std::string address;
    };
    const auto A = UpdateCheckForm::Automatic;
    const auto F = UpdateCheckForm::Forced;
    const RunMode shortcut = RunMode::Shortcut;
    // Configuration text as the server answers it, with CRLF line ends. with() puts a key into its
    // Orvn entry in place of the five-character %KEY% marker.
    const std::string config = "[VerKey]\r\nOrvn=%KEY%\r\nUpdAddr=" + addr + "\r\n";
    auto with = [&](const std::string& key) {
        std::string c = config;
        return Answer("200 OK", c.replace(c.find("%KEY%"), 5, key));
    };
    // Automatic checks from the shortcut fetch once and report newer only for another version of
    // the same file. Being updated today, a disabled weekday or a first run skips the request. A
    // forced check fetches even after today's update and then reports the key "x" as newer.
    // Without a VerKey section, or on a 404, no address comes back.
    const Case cases[] = {
        {"own key", shortcut, A, Plain, with(own), 1, false, addr},
        {"own key in upper case", shortcut, A, Plain, with(upper), 1, false, addr},
        {"another version of the same file", shortcut, A, Plain, with(LocalVersionKey(md5, "3.0.0.2")), 1,
         true, addr},
        {"no VerKey section", shortcut, A, Plain, Answer("200 OK", "[Other]\r\nOrvn=x\r\n"), 1, false, ""},
        {"404", shortcut, A, Plain, Answer("404 Not Found", "[VerKey]\r\nOrvn=x\r\n"), 1, false, ""},
        {"updated today", shortcut, A, UpdatedToday, with("x"), 0, false, ""},
        {"a disabled weekday", shortcut, A, DisabledToday, with("x"), 0, false, ""},
        {"first run", RunMode::FirstRun, A, Plain, with("x"), 0, false, ""},
        {"forced, updated today", RunMode::UpdateRestart, F, UpdatedToday, with("x"), 1, true, addr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Clearing the launcher key first keeps the update time or disabled days of one case from
        // leaking into the next.
        platform::SettingsStore::DeleteKey(kLauncherKey);
        if (c.day == UpdatedToday) {
            // The update time is written from the fixture's clock, so it falls on the same day the
            // check reads.
            ASSERT_TRUE(WriteUpdTime(clock));
        }
        if (c.day == DisabledToday)
            platform::SettingsStore::Open(kLauncherKey, true)->SetBinary("DisableDays", {1, 5, 1, 0});
        RawHttpServer server(c.answer);
        UpdateCheckResult r = CheckForUpdate(c.form, c.mode, Context(server));
        // Skipped checks must send nothing at all, and fetching ones exactly one request.
        EXPECT_EQ(server.Requests().size(), c.requests);
        if (c.requests) {
            // rfind from position 0 tests only the prefix: the request must begin with this
            // request line.
            EXPECT_EQ(server.Requests()[0].rfind("GET /update/ConfigOrvn.htm HTTP/1.1\r\n", 0), 0u);
        }
        EXPECT_EQ(r.newer, c.newer);
        EXPECT_EQ(r.address, c.address);
        // The fetched configuration must not be left as a file beside the program.
        EXPECT_FALSE(fs::exists(home.Root() + "/prog/ConfigOrvn.htm"));
    }
}

TEST_F(UpdateCheckTest, UnreadableProgramFileAnswersNo) {
    RawHttpServer server(Answer("200 OK", "[VerKey]\r\nOrvn=0123\r\nUpdAddr=http://6182yx.com/x\r\n"));
    UpdateContext context = Context(server);
    // No file lies at this path, so no digest can be taken. The check still answers no and passes
    // on the published address.
    context.programPath = home.Root() + "/prog/gone";
    UpdateCheckResult r = CheckForUpdate(UpdateCheckForm::Forced, RunMode::UpdateRestart, context);
    EXPECT_FALSE(r.newer);
    EXPECT_EQ(r.address, "http://6182yx.com/x");
}

// Files of a swap in one folder: the running program, the download and the old copy.
struct SwapFiles {
    // The current program is executable and the download is not, so the mode checks below show
    // which mode survives the swap.
    explicit SwapFiles(const std::string& folder)
        : current(folder + "/quillet3"), fresh(folder + "/NewOrvn.exe"), old(folder + "/OldOrvn.exe") {
        TempHome::WriteFile(current, "old program");
        fs::permissions(current, fs::perms(0755));
        TempHome::WriteFile(fresh, "new program");
        fs::permissions(fresh, fs::perms(0644));
    }
    std::string current, fresh, old;
};

TEST(SwapProgramFile, NewFileTakesThePlaceAndTheOldIsKept) {
    TempHome home;
    fs::create_directories(home.InstallFolder());
    SwapFiles f(home.InstallFolder());
    ASSERT_TRUE(SwapProgramFile(f.current, f.fresh, f.old));
    EXPECT_EQ(TempHome::ReadFile(f.current), "new program");
    // After the swap, the program's path keeps mode 0755 rather than the download's 0644.
    EXPECT_EQ(fs::status(f.current).permissions() & fs::perms::all, fs::perms(0755));
    EXPECT_EQ(TempHome::ReadFile(f.old), "old program");
    EXPECT_FALSE(fs::exists(f.fresh));

    // Removed at the next start of the program that lies there.
    UpdateContext context;
    context.programPath = f.current;
    // Clearing leftovers at the program's own path removes the old copy but keeps the swapped-in
    // program.
    RemoveUpdateLeftovers(context);
    EXPECT_FALSE(fs::exists(f.old));
    EXPECT_EQ(TempHome::ReadFile(f.current), "new program");
}

TEST(SwapProgramFile, AFailedMoveLeavesTheProgramAsItWas) {
    TempHome home;
    SwapFiles f(home.Root());
    // A download on another file system cannot be renamed into place.
    const std::string elsewhere = "/dev/shm/orvane-swap-" + std::to_string(::getpid());
    struct stat a {
    }, b{};
    // Skipped when /dev/shm is missing or shares a device with the temporary home, since then the
    // move could succeed.
    if (::stat("/dev/shm", &b) != 0 || ::stat(home.Root().c_str(), &a) != 0 || a.st_dev == b.st_dev)
        GTEST_SKIP() << "no second file system at /dev/shm";
    fs::copy_file(f.fresh, elsewhere);
    // A failed swap leaves the program's content and mode as they were and creates no old copy.
    EXPECT_FALSE(SwapProgramFile(f.current, elsewhere, f.old));
    EXPECT_EQ(TempHome::ReadFile(f.current), "old program");
    EXPECT_EQ(fs::status(f.current).permissions() & fs::perms::all, fs::perms(0755));
    EXPECT_FALSE(fs::exists(f.old));
    fs::remove(elsewhere);

    // Nothing to swap in (a folder, or no file): nothing moves.
    fs::remove(f.fresh);
    fs::create_directory(f.fresh);
    EXPECT_FALSE(SwapProgramFile(f.current, f.fresh, f.old));
    EXPECT_FALSE(SwapProgramFile(f.current, home.Root() + "/missing", f.old));
    EXPECT_EQ(TempHome::ReadFile(f.current), "old program");
}

// Another launcher process of the same program, modelled by flock(1): it holds
// the lock file named beside the program until it is destroyed.
class OtherProcessLock {
public:
    // flock takes the lock and then runs sh, which touches the ready file passed as $0 and sleeps.
    // Once the ready file exists, the lock is held. The wait gives up after 500 polls of 10 ms,
    // and Holds tells the test whether the file came.
    explicit OtherProcessLock(const std::string& lockFile)
        : m_ready(lockFile + ".ready"),
          m_holder({"flock", "-o", lockFile, "sh", "-c", "touch \"$0\"; exec sleep 30", m_ready}) {
        for (int i = 0; i < 500 && !fs::exists(m_ready); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    bool Holds() const { return fs::exists(m_ready); }
    // Ends the holder and waits up to five seconds for it to exit. The ready file stays behind.
    void Release() { m_holder.Terminate(), m_holder.Wait(std::chrono::seconds(5)); }

private:
    // Declared before m_holder, so it is initialized first. m_holder's command line reads it.
    std::string m_ready;
    ChildProcess m_holder;
};

// The program and the update's files of one folder; the launcher clears update
// leftovers only in its install folder, elsewhere they belong to the user.
TEST(UpdateLeftovers, ClearedOnlyBesideTheInstalledProgram) {
    struct Case {
        const char* name;
        const char* folder; // below the temporary home
        bool cleared;
    };
    // Only the exact install folder counts: a download folder and a subfolder of the install
    // folder keep both files.
    const Case cases[] = {
        {"install folder", "/data/6182/GameLogin", true},
        {"download folder", "/home/Downloads", false},
        {"below the install folder", "/data/6182/GameLogin/sub", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TempHome home;
        const std::string folder = home.Root() + c.folder;
        fs::create_directories(folder);
        TempHome::WriteFile(folder + "/quillet3", "the program");
        TempHome::WriteFile(folder + "/NewOrvn.exe", "a file of that name");
        TempHome::WriteFile(folder + "/OldOrvn.exe", "another file of that name");
        UpdateContext context;
        context.programPath = folder + "/quillet3";
        RemoveUpdateLeftovers(context);
        EXPECT_EQ(fs::exists(folder + "/NewOrvn.exe"), !c.cleared);
        EXPECT_EQ(fs::exists(folder + "/OldOrvn.exe"), !c.cleared);
        // The program itself is never removed, wherever it lies.
        EXPECT_TRUE(fs::exists(folder + "/quillet3"));
    }
}

TEST_F(UpdateCheckTest, WhileAnotherProcessUpdatesNothingOfItsIsTouched) {
    // The installed program, where update leftovers are cleared at start.
    const std::string folder = home.InstallFolder();
    fs::create_directories(folder);
    program = folder + "/quillet3";
    TempHome::WriteFile(program, "the running program");
    TempHome::WriteFile(folder + "/NewOrvn.exe", "half of another process's download");
    TempHome::WriteFile(folder + "/OldOrvn.exe", "the program it replaces");
    RawHttpServer server(Answer("200 OK", "a new program"));
    const UpdateContext context = Context(server);
    {
        // While another process holds the update lock in the install folder, clearing and
        // replacing must leave its files alone.
        OtherProcessLock other(folder + "/" + kUpdateLockName);
        ASSERT_TRUE(other.Holds());
        RemoveUpdateLeftovers(context);
        const std::string address = "http://127.0.0.1:" + std::to_string(server.Port()) + "/NewOrvn.exe";
        // With the lock held, replacing ends as NoDownload and the server sees no request.
        EXPECT_EQ(ReplaceProgram(address, LocalVersionKey(kDigest, "3.0.0.1"), context),
                  ReplaceOutcome::NoDownload);
        EXPECT_TRUE(server.Requests().empty());
        EXPECT_EQ(TempHome::ReadFile(folder + "/NewOrvn.exe"), "half of another process's download");
        EXPECT_EQ(TempHome::ReadFile(folder + "/OldOrvn.exe"), "the program it replaces");
        EXPECT_EQ(TempHome::ReadFile(program), "the running program");
        other.Release();
    }
    // Once it has ended, the next start clears both, the cut-off download too.
    RemoveUpdateLeftovers(context);
    EXPECT_FALSE(fs::exists(folder + "/NewOrvn.exe"));
    EXPECT_FALSE(fs::exists(folder + "/OldOrvn.exe"));
    EXPECT_FALSE(fs::exists(folder + "/" + kUpdateLockName));
    EXPECT_EQ(TempHome::ReadFile(program), "the running program");
}

TEST_F(UpdateCheckTest, ConfigurationFetchWaitsForAnotherProcessFetchingIt) {
    RawHttpServer server(Answer("200 OK", "[VerKey]\r\nOrvn=" + LocalVersionKey(md5, "3.0.0.1") +
                                              "\r\nUpdAddr=http://dl.6182yx.com/NewOrvn.exe\r\n"));
    const std::string lockFile = home.Root() + "/prog/" + kConfigLockName;
    OtherProcessLock other(lockFile);
    ASSERT_TRUE(other.Holds());
    // After 600 ms this thread checks that no request has been made yet, then releases the lock so
    // the waiting check can go on.
    std::thread release([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(600));
        EXPECT_TRUE(server.Requests().empty()) << "fetched while the other process held the file";
        other.Release();
    });
    const auto start = std::chrono::steady_clock::now();
    UpdateCheckResult r = CheckForUpdate(UpdateCheckForm::Forced, RunMode::UpdateRestart, Context(server));
    release.join();
    // 550 ms rather than 600 leaves slack for timer granularity while still proving that the check
    // waited.
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(550));
    // The published key is the file's own, so nothing is newer. Afterwards neither the fetched
    // file nor the lock file remains.
    EXPECT_FALSE(r.newer);
    EXPECT_EQ(r.address, "http://dl.6182yx.com/NewOrvn.exe");
    EXPECT_EQ(server.Requests().size(), 1u);
    EXPECT_FALSE(fs::exists(home.Root() + "/prog/ConfigOrvn.htm"));
    EXPECT_FALSE(fs::exists(lockFile));
}

} // namespace
