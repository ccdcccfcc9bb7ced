// The Debian package unpacked into a temporary root: the files it installs, its
// control fields, its desktop entry and metainfo as the desktop's validators read
// them, and its program running the portal shortcut against the local portal.
#include "platform/ProfileFile.h"
#include "support/DesktopSuite.h"
#include "support/VersionedCopy.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <unistd.h>

namespace {

using namespace std::chrono_literals;
namespace fs = std::filesystem;

const std::string kDeb = ORVANE_PACKAGE_DEB;
const std::string kVersion = ORVANE_VERSION;
const std::string kAppId = "com._6182orvane.Quillet3";

struct Result {
    int status = -1;
    std::string output; // standard output and error
};
Result Shell(const std::string& command) {
    Result r;
    if (FILE* p = ::popen((command + " 2>&1").c_str(), "r")) {
        char buf[4096];
        std::size_t n;
        while ((n = std::fread(buf, 1, sizeof buf, p)) > 0)
            r.output.append(buf, n);
        const int st = ::pclose(p);
        r.status = WIFEXITED(st) ? WEXITSTATUS(st) : -1;
    }
    return r;
}

// The package's files under a temporary root, as dpkg-deb -x lays them out.
class UnpackedDeb {
public:
    UnpackedDeb() {
        char tmpl[] = "/tmp/orvane-deb-XXXXXX";
        m_root = ::mkdtemp(tmpl);
        m_unpack = Shell("dpkg-deb -x '" + kDeb + "' '" + m_root + "'");
    }
    ~UnpackedDeb() {
        std::error_code ec;
        fs::remove_all(m_root, ec);
    }
    const Result& Unpack() const { return m_unpack; }
    std::string operator/(const std::string& path) const { return m_root + "/" + path; }
    // The regular files, relative to the root.
    std::set<std::string> Files() const {
        std::set<std::string> out;
        for (auto& e : fs::recursive_directory_iterator(m_root))
            if (e.is_regular_file()) out.insert(fs::relative(e.path(), m_root).string());
        return out;
    }

private:
    std::string m_root;
    Result m_unpack;
};

// Width and height from a PNG's header chunk, or 0 x 0 for anything else.
std::pair<int, int> PngSize(const std::string& path) {
    const std::string png = TempHome::ReadFile(path);
    if (png.size() < 24 || png.compare(0, 8, "\x89PNG\r\n\x1a\n") != 0 || png.compare(12, 4, "IHDR") != 0)
        return {0, 0};
    auto be32 = [&](std::size_t at) {
        return (static_cast<unsigned char>(png[at]) << 24) | (static_cast<unsigned char>(png[at + 1]) << 16) |
               (static_cast<unsigned char>(png[at + 2]) << 8) | static_cast<unsigned char>(png[at + 3]);
    };
    return {be32(16), be32(20)};
}
// One value of a desktop entry's main group, "" when absent.
std::string DesktopValue(const std::string& entry, const std::string& key) {
    std::smatch m;
    const std::regex line("(?:^|\n)" + key + "=([^\n]*)");
    return std::regex_search(entry, m, line) ? m[1].str() : "";
}
// The package names of a Depends field, without versions or alternatives' bars.
std::set<std::string> PackageNames(const std::string& field) {
    std::set<std::string> out;
    const std::regex name(R"((?:^|[,|])\s*([a-z0-9][a-z0-9+.-]+))");
    for (std::sregex_iterator it(field.begin(), field.end(), name), end; it != end; ++it)
        out.insert((*it)[1].str());
    return out;
}

class PackageTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_EQ(deb.Unpack().status, 0) << deb.Unpack().output; }
    UnpackedDeb deb;
};

TEST_F(PackageTest, InstallsTheStrippedProgramIconsDesktopFilesAndDocuments) {
    const std::vector<int> iconSizes{16, 22, 24, 32, 48, 64, 128};
    std::set<std::string> expected{
        "usr/bin/quillet3",
        "usr/share/applications/" + kAppId + ".desktop",
        "usr/share/metainfo/" + kAppId + ".metainfo.xml",
        "usr/share/man/man1/quillet3.1.gz",
        "usr/share/doc/quillet3/copyright",
        "usr/share/doc/quillet3/changelog.gz",
    };
    for (int size : iconSizes) {
        const std::string dir = std::to_string(size) + "x" + std::to_string(size);
        expected.insert("usr/share/icons/hicolor/" + dir + "/apps/" + kAppId + ".png");
    }
    EXPECT_EQ(deb.Files(), expected);

    for (int size : iconSizes) {
        const std::string dir = std::to_string(size) + "x" + std::to_string(size);
        EXPECT_EQ(PngSize(deb / ("usr/share/icons/hicolor/" + dir + "/apps/" + kAppId + ".png")),
                  std::make_pair(size, size))
            << dir;
    }
    const std::string program = deb / "usr/bin/quillet3";
    EXPECT_EQ(fs::status(program).permissions(), fs::perms(0755));
    const std::string kind = Shell("file -b '" + program + "'").output;
    EXPECT_NE(kind.find("ELF 64-bit"), std::string::npos) << kind;
    EXPECT_NE(kind.find(", stripped"), std::string::npos) << kind;
    // It says the project's version, as the package does.
    EXPECT_EQ(Shell("'" + program + "' --version").output, "quillet3 " + kVersion + "\n");
}

TEST_F(PackageTest, ControlNamesTheVersionAndTheLibrariesTheProgramLinks) {
    EXPECT_EQ(Shell("dpkg-deb -f '" + kDeb + "' Package Version").output,
              "Package: quillet3\nVersion: " + kVersion + "\n");
    const Result depends = Shell("dpkg-deb -f '" + kDeb + "' Depends");
    ASSERT_EQ(depends.status, 0) << depends.output;
    const auto names = PackageNames(depends.output);
    for (const char* package : {"libqt6webenginecore6", "libqt6webenginewidgets6", "libcurl4",
                                "libqt6widgets6", "libc6", "qt6-qpa-plugins"})
        EXPECT_TRUE(names.count(package)) << package << " missing from " << depends.output;
}

TEST_F(PackageTest, DesktopEntryAndMetainfoPassTheValidatorsAndNameOneId) {
    const std::string desktopFile = deb / ("usr/share/applications/" + kAppId + ".desktop");
    const std::string metainfoFile = deb / ("usr/share/metainfo/" + kAppId + ".metainfo.xml");
    const Result desktopCheck = Shell("desktop-file-validate '" + desktopFile + "'");
    EXPECT_EQ(desktopCheck.status, 0) << desktopCheck.output;
    EXPECT_EQ(desktopCheck.output, "");
    // The metainfo, then the whole tree: launchable, desktop entry and icons together.
    for (const std::string& command : {"appstreamcli validate --no-net '" + metainfoFile + "'",
                                       "appstreamcli validate-tree --no-net '" + (deb / "") + "'"}) {
        const Result r = Shell(command);
        EXPECT_EQ(r.status, 0) << command << "\n" << r.output;
    }

    const std::string entry = TempHome::ReadFile(desktopFile);
    EXPECT_EQ(DesktopValue(entry, "Exec"), "quillet3");
    EXPECT_EQ(DesktopValue(entry, "Icon"), kAppId);
    const std::string metainfo = TempHome::ReadFile(metainfoFile);
    EXPECT_NE(metainfo.find("<id>" + kAppId + "</id>"), std::string::npos);
    EXPECT_NE(metainfo.find("<launchable type=\"desktop-id\">" + kAppId + ".desktop</launchable>"),
              std::string::npos);
    std::smatch release;
    ASSERT_TRUE(std::regex_search(metainfo, release,
                                  std::regex(R"re(<release version="([^"]*)" date="\d{4}-\d{2}-\d{2}")re")))
        << metainfo;
    EXPECT_EQ(release[1].str(), kVersion);
}

// The unpacked program, started by name as the desktop entry starts it, runs the
// portal shortcut: the home page opens, its counter grows, the portal gets the report.
class PackagedProgramTest : public DesktopSuite {
protected:
    void SetUp() override {
        ASSERT_FALSE(desktop->Display().empty()) << "Xvfb did not start";
        ASSERT_NE(portal->Port(), 0) << "the portal did not start";
        ASSERT_EQ(deb.Unpack().status, 0) << deb.Unpack().output;
        ASSERT_TRUE(fs::is_regular_file(deb / "usr/bin/quillet3"));
        home = std::make_unique<LauncherHome>(*desktop, *portal);
        fs::create_directories(home->InstallFolder());
    }
    std::string Output() const { return TempHome::ReadFile(home->Home().Root() + "/launcher.out"); }

    UnpackedDeb deb;
    std::unique_ptr<LauncherHome> home;
};

TEST_F(PackagedProgramTest, RunsThePortalShortcutAgainstTheLocalPortal) {
    TempHome::WriteFile(home->StatisticPath(), "[Orvn]\r\n6182=4\r\n");
    // Found first on the path, so no other quillet3 of this machine stands in for it.
    auto env = home->Env();
    env["PATH"] = (deb / "usr/bin") + ":" + env["PATH"];
    ChildProcess launcher({"quillet3", "/web6182D"}, env, home->Home().Root() + "/launcher.out");
    ASSERT_EQ(launcher.Wait(20s), 0) << Output();

    EXPECT_EQ(platform::ProfileFile(home->StatisticPath()).GetString("Orvn", "6182", "-"), "5");
    EXPECT_EQ(home->Opened(), portal->Base() + "\n");
    int reports = 0;
    for (const auto& line : portal->LogLines())
        if (line.find("\"path\":\"/active.htm\"") != std::string::npos) {
            ++reports;
            EXPECT_NE(line.find("\"target\":\"/active.htm?tag=web6182&ver=" + kVersion + "&count=5\""),
                      std::string::npos)
                << line;
        }
    EXPECT_EQ(reports, 1);
}

// The stripped program carries its web layer and loads it: installed as the
// first start installs it, it starts its main window, whose tab process starts
// the web engine and asks the portal for the login page.
TEST_F(PackagedProgramTest, ShowsTheLoginPageInItsFirstTab) {
    const std::string program = home->InstallFolder() + "/quillet3";
    fs::copy_file(deb / "usr/bin/quillet3", program);
    auto launcher = home->Run(program, {});
    auto pageAsked = [&] {
        for (const auto& line : portal->LogLines())
            if (line.find("\"path\":\"/yxorvn/wd\"") != std::string::npos) return true;
        return false;
    };
    const auto deadline = std::chrono::steady_clock::now() + 30s;
    while (!pageAsked() && launcher->Running() && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(100ms);
    EXPECT_TRUE(pageAsked()) << Output();
    EXPECT_TRUE(launcher->Running());
}

// The desktop-file ids of the merged menu that show "6182Orvane": the entries of
// the applications folders (system first, the user's last), each named by its
// path below its folder with "/" as "-", a later folder's entry replacing an
// earlier one of the same id; hidden ones (Hidden or NoDisplay) left out.
std::vector<std::string> VisibleMenuEntries(const std::vector<std::string>& folders) {
    std::map<std::string, std::string> byId;
    for (const auto& folder : folders) {
        if (!fs::is_directory(folder)) continue;
        for (auto& e : fs::recursive_directory_iterator(folder)) {
            if (!e.is_regular_file() || e.path().extension() != ".desktop") continue;
            std::string id = fs::relative(e.path(), folder).string();
            std::replace(id.begin(), id.end(), '/', '-');
            byId[id] = TempHome::ReadFile(e.path().string());
        }
    }
    std::vector<std::string> out;
    for (const auto& [id, entry] : byId)
        if (DesktopValue(entry, "Name") == "6182Orvane" && DesktopValue(entry, "Hidden") != "true" &&
            DesktopValue(entry, "NoDisplay") != "true")
            out.push_back(id);
    return out;
}

// The package's program where the package manager puts it, in a folder the user
// cannot write, started from the menu by an unprivileged user again and again.
TEST_F(PackagedProgramTest, TheSystemsCopyInstallsOnceStartsTheUsersCopyAndNeverReplacesANewerOne) {
    constexpr uid_t kNobody = 65534;
    const std::string root = home->Home().Root();
    const std::string system = deb / "usr/bin/quillet3";
    const std::string installed = home->InstallFolder() + "/quillet3";
    const std::string log = root + "/state/6182/GameLogin/quillet3.log";
    fs::permissions(deb / "", fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                                  fs::perms::others_read | fs::perms::others_exec);
    auto ownedByUser = [&] {
        for (auto& e : fs::recursive_directory_iterator(root))
            ::lchown(e.path().c_str(), kNobody, kNobody);
        ::chown(root.c_str(), kNobody, kNobody);
    };
    auto env = home->Env();
    env["QT_QPA_PLATFORM"] = "offscreen";
    env["FANCY3D_STUB_SECONDS"] = "1";
    env["FANCY3D_STUB_LOG"] = root + "/installer.log";
    // Started as a normal user, the pages keep the engine's sandbox.
    env.erase("QTWEBENGINE_DISABLE_SANDBOX");
    auto count = [](const std::string& text, const std::string& what) {
        std::size_t n = 0;
        for (auto at = text.find(what); at != std::string::npos; at = text.find(what, at + 1))
            ++n;
        return n;
    };
    auto installReports = [&] {
        std::size_t n = 0;
        for (const auto& line : portal->LogLines())
            n += line.find("\"path\":\"/install.htm\"") != std::string::npos;
        return n;
    };
    // One start from the menu; then every launcher process of the home is ended.
    auto start = [&] {
        ownedByUser();
        ChildProcess run({"setpriv", "--reuid=65534", "--regid=65534", "--clear-groups", system}, env,
                         root + "/launcher.out");
        EXPECT_EQ(run.Wait(60s), 0) << Output();
        std::this_thread::sleep_for(2s); // the user's copy it started writes its first lines
        for (const auto& entry : fs::directory_iterator("/proc")) {
            std::error_code ec;
            const std::string exe = fs::read_symlink(entry.path() / "exe", ec).string();
            if (!ec && exe.rfind(root + "/", 0) == 0) ::kill(std::atoi(entry.path().filename().c_str()), SIGKILL);
        }
    };
    const std::string mainOfUsersCopy = "[main] orvane.app info: started " + kVersion + ": " + installed + " /Orvn";

    // First start: installed, reported, plug-in set up; one menu entry.
    start();
    EXPECT_EQ(TempHome::ReadFile(installed), TempHome::ReadFile(system));
    EXPECT_EQ(installReports(), 1u);
    EXPECT_EQ(count(TempHome::ReadFile(root + "/installer.log"), "args"), 1u);
    EXPECT_EQ(VisibleMenuEntries({deb / "usr/share/applications", root + "/data/applications"}),
              (std::vector<std::string>{"6182登录器-6182Orvane.desktop"}));

    // Second start: nothing installed or reported; the user's copy starts as its shortcut does.
    start();
    EXPECT_EQ(installReports(), 1u);
    EXPECT_EQ(count(TempHome::ReadFile(root + "/installer.log"), "args"), 1u);
    EXPECT_EQ(count(TempHome::ReadFile(log), mainOfUsersCopy), 1u) << TempHome::ReadFile(log);

    // The user's copy updated itself to a newer version: it stays, and it is started.
    VersionedCopy(system, installed, "9.0.0.1");
    const std::string newer = TempHome::ReadFile(installed);
    start();
    EXPECT_EQ(TempHome::ReadFile(installed), newer);
    EXPECT_EQ(installReports(), 1u);
    EXPECT_EQ(count(TempHome::ReadFile(log), mainOfUsersCopy), 2u);

    // An older user's copy: the package's upgrade reaches it through the first run.
    VersionedCopy(system, installed, "2.0.0.1");
    start();
    EXPECT_EQ(TempHome::ReadFile(installed), TempHome::ReadFile(system));
    EXPECT_EQ(installReports(), 2u);
    EXPECT_EQ(count(TempHome::ReadFile(root + "/installer.log"), "args"), 2u);

}

} // namespace
