// A launcher that stops answering for a while, or is flooded with connections to
// its message link, keeps its games: they end only with its window.
#include "MainFlowFixture.h"
#include "ipc/Frame.h"
#include "ipc/Messages.h"

#include <fcntl.h>

#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace {

class LauncherUnderStress : public MainFlowFixture {
protected:
    void TearDown() override {
        if (launcher) ::kill(launcher->Pid(), SIGCONT);
        MainFlowFixture::TearDown();
    }
    std::size_t OpenDescriptors(pid_t pid) const {
        std::size_t n = 0;
        for ([[maybe_unused]] const auto& e :
             std::filesystem::directory_iterator("/proc/" + std::to_string(pid) + "/fd"))
            ++n;
        return n;
    }
    int Threads(pid_t pid) const {
        std::ifstream in("/proc/" + std::to_string(pid) + "/status");
        for (std::string line; std::getline(in, line);)
            if (line.rfind("Threads:", 0) == 0) return std::stoi(line.substr(8));
        return 0;
    }
    // Resident memory in KiB.
    long ResidentKiB(pid_t pid) const {
        std::ifstream in("/proc/" + std::to_string(pid) + "/status");
        for (std::string line; std::getline(in, line);)
            if (line.rfind("VmRSS:", 0) == 0) return std::stol(line.substr(6));
        return 0;
    }
    // The launchers of this home that run a main window (no switch).
    std::size_t MainLaunchers() const {
        std::size_t n = 0;
        for (auto& p : probe.Launchers(program))
            if (p.args.empty()) ++n;
        return n;
    }
    // Connects to the main window's endpoint as any process of the user could.
    int ConnectToMain() const {
        sockaddr_un addr{};
        addr.sun_family = AF_UNIX;
        std::snprintf(addr.sun_path, sizeof addr.sun_path, "%s", MainSocket().c_str());
        const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
        if (fd >= 0 && ::connect(fd, reinterpret_cast<const sockaddr*>(&addr), sizeof addr) != 0) {
            ::close(fd);
            return -1;
        }
        return fd;
    }
    static bool Post(int fd, const ipc::Message& m) {
        ipc::Frame frame;
        frame.message = m;
        const std::string bytes = *ipc::EncodeFrame(frame);
        return ::write(fd, bytes.data(), bytes.size()) == static_cast<ssize_t>(bytes.size());
    }
    // The main window's endpoint: a socket in the launcher's runtime folder.
    std::string MainSocket() const {
        std::string display = desktop.Display();
        if (auto dot = display.find('.', display.rfind(':')); dot != std::string::npos) display.resize(dot);
        return home.Env().at("XDG_RUNTIME_DIR") + "/6182Orvane-" + display + "/" +
               std::to_string(std::stoull(main, nullptr, 0));
    }
};

TEST_F(LauncherUnderStress, StoppedForThirtySecondsKeepsEveryTab) {
    Start();
    ASSERT_TRUE(LoginAndWait("电信1区-甲", 1));
    AddAccountInNewTab();
    ASSERT_TRUE(LoginAndWait("电信1区-乙", 2));
    // A third tab process, still at its login page.
    AddAccountInNewTab();
    ASSERT_TRUE(LauncherProbe::WaitFor([&] { return probe.TabProcesses(program).size() == 3; }, 10s));
    std::this_thread::sleep_for(2s);

    // Stopped (a debugger, a stall under swap): its window stays, it accepts nothing.
    ASSERT_EQ(::kill(launcher->Pid(), SIGSTOP), 0);
    std::this_thread::sleep_for(30s);
    EXPECT_EQ(probe.TabProcesses(program).size(), 3u) << "games ended while their launcher was stopped";
    ASSERT_EQ(::kill(launcher->Pid(), SIGCONT), 0);
    std::this_thread::sleep_for(2s);
    EXPECT_EQ(probe.TabProcesses(program).size(), 3u);
    EXPECT_EQ(probe.GameWindows(main).size(), 2u);
    // The waiting login goes on into the third tab.
    EXPECT_TRUE(LoginAndWait("电信1区-丙", 3));
}

TEST_F(LauncherUnderStress, FloodAtTheDescriptorLimitKeepsTheTabsAndTheLinkComesBack) {
    Start();
    ASSERT_TRUE(LoginAndWait("电信1区-甲", 1));
    const pid_t pid = launcher->Pid();
    // A launcher with only a few descriptors to spare, and a flood that takes them.
    rlimit usual{};
    ASSERT_EQ(::prlimit(pid, RLIMIT_NOFILE, nullptr, &usual), 0);
    const rlimit tight{OpenDescriptors(pid) + 16, usual.rlim_max};
    ASSERT_EQ(::prlimit(pid, RLIMIT_NOFILE, &tight, nullptr), 0);
    const std::string path = MainSocket();
    ASSERT_TRUE(std::filesystem::is_socket(path)) << path;
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    std::snprintf(addr.sun_path, sizeof addr.sun_path, "%s", path.c_str());
    std::vector<int> flood;
    for (int i = 0; i < 1100; ++i) {
        const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK, 0);
        if (fd < 0) break;
        ::connect(fd, reinterpret_cast<const sockaddr*>(&addr), sizeof addr); // a full queue refuses; fine
        flood.push_back(fd);
    }
    std::this_thread::sleep_for(5s);
    EXPECT_TRUE(launcher->Running());
    EXPECT_EQ(probe.TabProcesses(program).size(), 1u) << "the game ended during the flood";
    EXPECT_EQ(probe.GameWindows(main).size(), 1u);
    EXPECT_TRUE(std::filesystem::is_socket(path)) << "the main window gave up its endpoint";

    for (int fd : flood)
        ::close(fd);
    ASSERT_EQ(::prlimit(pid, RLIMIT_NOFILE, &usual, nullptr), 0);
    // It answers again: a further login is handed over and becomes a tab.
    AddAccountInNewTab();
    EXPECT_TRUE(LoginAndWait("电信1区-乙", 2));
}

TEST_F(LauncherUnderStress, ForgedLoginsAndGameWindowsNeitherAddThreadsNorTabs) {
    Start();
    ASSERT_TRUE(LoginAndWait("电信1区-甲", 1));
    const pid_t pid = launcher->Pid();
    const std::uint64_t own = std::stoull(main);
    const std::uint64_t game = std::stoull(probe.GameWindows(main).at(0), nullptr, 0);
    const int before = Threads(pid);
    const int fd = ConnectToMain();
    ASSERT_GE(fd, 0);
    // Game windows that are not another process's child-to-be: the main window
    // itself, the tab it holds, and an id that names no window.
    for (std::uint64_t wnd : {own, game, std::uint64_t{0x7ffffff0}})
        ASSERT_TRUE(Post(fd, {UM_GAMEWND, wnd, 0, {}}));
    // A flood of logins from a process that is no tab.
    int peak = before;
    for (int i = 0; i < 2000; ++i) {
        ASSERT_TRUE(Post(fd, {WM_COPYDATA, 0, 0, "伪区-" + std::to_string(i)}));
        if (i % 50 == 0) peak = std::max(peak, Threads(pid));
    }
    for (int i = 0; i < 20; ++i) {
        peak = std::max(peak, Threads(pid));
        std::this_thread::sleep_for(100ms);
    }
    ::close(fd);
    std::cout << "launcher threads: " << before << " before, " << peak << " at the peak\n";
    EXPECT_LE(peak, before + 2);
    EXPECT_TRUE(launcher->Running());
    EXPECT_EQ(probe.GameWindows(main).size(), 1u);
    EXPECT_EQ(Shown(), probe.GameWindows(main).at(0));

    // The tabs still work: a second account, and the window-switch key between the two.
    AddAccountInNewTab();
    ASSERT_TRUE(LoginAndWait("电信1区-乙", 2));
    const std::string second = Shown();
    auto g = probe.AbsoluteGeometry(main);
    probe.Click(g.x + 850, g.y + 15);
    desktop.Xdo("key ctrl+Tab");
    EXPECT_TRUE(LauncherProbe::WaitFor([&] { return !Shown().empty() && Shown() != second; }, 10s));
}

TEST_F(LauncherUnderStress, EndpointFolderTakenByAnotherUser) {
    // Without a runtime folder the endpoints go to /tmp, where another user made the folder first.
    std::string display = desktop.Display();
    if (auto dot = display.find('.', display.rfind(':')); dot != std::string::npos) display.resize(dot);
    const std::string taken = "/tmp/6182Orvane-" + display + "-" + std::to_string(::getuid());
    std::filesystem::remove_all(taken);
    std::filesystem::create_directory(taken);
    ASSERT_EQ(::chown(taken.c_str(), 65534, 65534), 0);
    auto env = home.Env();
    env["XDG_RUNTIME_DIR"] = "";
    auto run = [&] {
        return std::make_unique<ChildProcess>(std::vector<std::string>{program}, env,
                                              home.Home().Root() + "/launcher.out");
    };

    // The launcher keeps its endpoints in the user's cache folder instead, and works.
    launcher = run();
    ASSERT_TRUE(LauncherProbe::WaitFor([&] { return !probe.MainWindow(program).empty(); }, 20s));
    main = probe.MainWindow(program);
    EXPECT_TRUE(LoginAndWait("电信1区-甲", 1));
    EXPECT_TRUE(std::filesystem::is_socket(env["HOME"] + "/.cache/6182Orvane-" + display + "/" + main));
    EXPECT_TRUE(std::filesystem::is_empty(taken));
    for (auto& p : probe.Launchers(program))
        ::kill(p.pid, SIGKILL);
    launcher->Wait(5s);

    // Both taken: the launcher says so and ends, instead of a login that goes nowhere.
    const std::string cache = env["HOME"] + "/.cache/6182Orvane-" + display;
    std::filesystem::remove_all(cache);
    std::filesystem::create_directory(cache);
    ASSERT_EQ(::chown(cache.c_str(), 65534, 65534), 0);
    launcher = run();
    const std::string box = probe.WaitForMessageBox(20s);
    ASSERT_FALSE(box.empty()) << "no message";
    EXPECT_TRUE(probe.TabProcesses(program).empty());
    Shot("no-endpoint-folder.png");
    probe.AnswerOk(box);
    EXPECT_TRUE(launcher->Wait(10s).has_value());
    std::filesystem::remove_all(taken);
}

TEST_F(LauncherUnderStress, TabLimitBoxAnswersAFloodAndLargeFramesMeanwhileStayBounded) {
    Start();
    const pid_t pid = launcher->Pid();
    const int fd = ConnectToMain();
    ASSERT_GE(fd, 0);
    // Two more tabs on their way: the window is full.
    for (int i = 0; i < 2; ++i)
        ASSERT_TRUE(Post(fd, ipc::AddAccount{true}.ToMessage()));
    ASSERT_TRUE(LauncherProbe::WaitFor([&] { return probe.TabProcesses(program).size() == 3; }, 20s));
    // Ten more requests: one box, which answers them all.
    for (int i = 0; i < 10; ++i)
        ASSERT_TRUE(Post(fd, ipc::AddAccount{true}.ToMessage()));
    const std::string box = probe.WaitForMessageBox(20s);
    ASSERT_FALSE(box.empty()) << "no box for the fourth tab";

    // While the box is open, a stream of 750 MB of large frames: the launcher's
    // memory stays within a bound.
    const long before = ResidentKiB(pid);
    const int flood = ConnectToMain();
    ASSERT_GE(flood, 0);
    ::fcntl(flood, F_SETFL, ::fcntl(flood, F_GETFL) | O_NONBLOCK);
    ipc::Frame frame;
    frame.message = {UM_SOUNDSTATE, 0, 0, std::string(64 * 1024 - 64, 'x')};
    const std::string bytes = *ipc::EncodeFrame(frame);
    std::size_t sent = 0;
    long peak = before;
    const std::size_t total = 12000 * bytes.size();
    const auto deadline = std::chrono::steady_clock::now() + 90s;
    for (int round = 0; sent < total && std::chrono::steady_clock::now() < deadline; ++round) {
        const std::size_t at = sent % bytes.size();
        const ssize_t n = ::send(flood, bytes.data() + at, bytes.size() - at, MSG_NOSIGNAL);
        if (n > 0)
            sent += static_cast<std::size_t>(n);
        else if (n < 0 && errno == EAGAIN)
            std::this_thread::sleep_for(1ms);
        else
            break;
        if (round % 500 == 0) peak = std::max(peak, ResidentKiB(pid));
    }
    std::this_thread::sleep_for(1s);
    peak = std::max(peak, ResidentKiB(pid));
    std::cout << "launcher memory: " << before / 1024 << " MiB before, " << peak / 1024
              << " MiB at the peak; " << sent / (1024 * 1024) << " MiB taken of " << total / (1024 * 1024)
              << " MiB\n";
    EXPECT_LT(peak - before, 32 * 1024) << "the launcher's memory grew with the stream";

    probe.AnswerOk(box);
    std::this_thread::sleep_for(2s);
    EXPECT_TRUE(probe.MessageBox().empty()) << "a second box for the same request";
    ::close(flood);
    ::close(fd);
    EXPECT_TRUE(launcher->Running());
    EXPECT_EQ(probe.TabProcesses(program).size(), 3u);
}

TEST_F(LauncherUnderStress, ForgedNewLauncherRequestsStartOneLauncher) {
    Start();
    const int fd = ConnectToMain();
    ASSERT_GE(fd, 0);
    for (int i = 0; i < 3; ++i)
        ASSERT_TRUE(Post(fd, ipc::AddAccount{false}.ToMessage()));
    ::close(fd);
    ASSERT_TRUE(LauncherProbe::WaitFor([&] { return MainLaunchers() >= 2; }, 10s));
    std::this_thread::sleep_for(3s);
    EXPECT_EQ(MainLaunchers(), 2u);
}

} // namespace
