// The sound switch for real: a PulseAudio daemon of the test's own with a null
// sink, whose monitor is recorded while the game page plays its tune.
#include "KeyWitness.h"
#include "MainFlowFixture.h"

#include <cmath>
#include <cstdint>
#include <fstream>
#include <gtest/gtest.h>
#include <iterator>
#include <vector>

namespace {

// A sound server with one sink ("game") that plays into nothing, for this test.
class NullSink {
public:
    explicit NullSink(const std::string& folder) : m_folder(folder) {
        std::filesystem::create_directories(folder + "/pulse-run");
        std::filesystem::create_directories(folder + "/pulse-home");
        m_daemon = std::make_unique<ChildProcess>(
            std::vector<std::string>{"pulseaudio", "-n", "--daemonize=no", "--exit-idle-time=-1",
                                     "--load=module-native-protocol-unix",
                                     "--load=module-null-sink sink_name=game"},
            std::map<std::string, std::string>{{"XDG_RUNTIME_DIR", folder + "/pulse-run"},
                                               {"HOME", folder + "/pulse-home"}},
            folder + "/pulse.out");
        m_server = "unix:" + folder + "/pulse-run/pulse/native";
        LauncherProbe::WaitFor(
            [&] {
                return Capture("PULSE_SERVER=" + m_server + " pactl info 2>&1").find("Server Name") !=
                       std::string::npos;
            },
            10s);
    }
    // The address clients use: PULSE_SERVER.
    const std::string& Server() const { return m_server; }
    bool Running() const { return m_daemon->Running(); }

    // The level (RMS, 1 at full scale) of what the sink plays over the next
    // second, its first 100 ms left out: a second of samples, however late the
    // server hands them over.
    double Level() const {
        const std::string file = m_folder + "/monitor.raw";
        Capture("PULSE_SERVER=" + m_server +
                " timeout 10 sh -c 'parec --latency-msec=50 -d game.monitor --raw --format=s16le --rate=8000 "
                "--channels=1 2>/dev/null | head -c 16000' > '" +
                file + "'");
        std::ifstream in(file, std::ios::binary);
        const std::vector<char> bytes{std::istreambuf_iterator<char>(in), {}};
        const auto* samples = reinterpret_cast<const std::int16_t*>(bytes.data());
        const std::size_t n = bytes.size() / 2, skip = 800;
        if (n <= skip) return -1;
        double sum = 0;
        for (std::size_t i = skip; i < n; ++i)
            sum += double(samples[i]) * samples[i];
        return std::sqrt(sum / double(n - skip)) / 32768.0;
    }

private:
    std::string m_folder, m_server;
    std::unique_ptr<ChildProcess> m_daemon;
};

constexpr double kSound = 0.01, kSilence = 0.001;

class SoundTest : public MainFlowFixture {
protected:
    void SetUp() override {
        MainFlowFixture::SetUp();
        ASSERT_TRUE(sink.Running()) << TempHome::ReadFile(home.Home().Root() + "/pulse.out");
        TempHome::Set("PULSE_SERVER", sink.Server()); // the launcher's processes play there
    }
    void TearDown() override {
        MainFlowFixture::TearDown();
        ::unsetenv("PULSE_SERVER");
    }
    void ClickCentre(const std::string& window) {
        auto g = probe.AbsoluteGeometry(window);
        probe.Click(g.x + g.w / 2, g.y + g.h / 2);
    }
    void ClickSoundButton() {
        auto g = probe.AbsoluteGeometry(main);
        probe.Click(g.x + g.w - 141 + 13, g.y + 13);
    }
    // The level 800 ms after a press: the next tick has come by then.
    double LevelAfterTick() {
        std::this_thread::sleep_for(800ms);
        return sink.Level();
    }
    int GamePageLoads() {
        int n = 0;
        for (auto& l : portal.LogLines())
            n += l.find("\"path\":\"/game.htm\"") != std::string::npos;
        return n;
    }

    NullSink sink{home.Home().Root()};
};

TEST_F(SoundTest, ButtonAndSoundKeyMuteTheGameButNotTheGameHall) {
    KeyWitness other(desktop, home.Home().Root());
    Start();
    ASSERT_TRUE(LoginAndWait("电信1区-玩家", 1));
    const std::string tab = Shown();
    ASSERT_FALSE(tab.empty());
    std::this_thread::sleep_for(1s);
    ClickCentre(tab); // the engine lets the tune start after a click
    ASSERT_TRUE(LauncherProbe::WaitFor([&] { return sink.Level() > kSound; }, 10s))
        << "the game plays nothing";

    ClickSoundButton();
    EXPECT_LT(LevelAfterTick(), kSilence) << "the sound button did not mute the game";
    ClickSoundButton();
    EXPECT_GT(LevelAfterTick(), kSound) << "the second click did not bring the sound back";

    ASSERT_TRUE(other.Focus());
    other.Press("ctrl+q");
    EXPECT_LT(LevelAfterTick(), kSilence) << "the sound key did not mute the game";
    other.Press("ctrl+q");
    EXPECT_GT(LevelAfterTick(), kSound) << "the second press did not bring the sound back";
    other.Press("ctrl+q");
    EXPECT_LT(LevelAfterTick(), kSilence);

    // Muted: a game-hall window in the same main window keeps its sound.
    auto hall = home.Run(program, {"/gmhall", "/" + main});
    std::string hallWnd;
    ASSERT_TRUE(LauncherProbe::WaitFor(
        [&] {
            for (auto& w : probe.ViewableGameWindows(main))
                if (w != tab) hallWnd = w;
            return !hallWnd.empty();
        },
        30s))
        << "no game-hall window in the main window";
    std::this_thread::sleep_for(1s);
    const int loads = GamePageLoads();
    ClickCentre(hallWnd);
    desktop.Xdo("key Tab Return"); // the first game of the hall's list
    ASSERT_TRUE(LauncherProbe::WaitFor([&] { return GamePageLoads() > loads; }, 10s))
        << "the game hall did not open its game";
    std::this_thread::sleep_for(1500ms);
    ClickCentre(hallWnd);
    EXPECT_TRUE(LauncherProbe::WaitFor([&] { return sink.Level() > kSound; }, 10s))
        << "the game-hall window was muted";
    Shot("sound-game-hall.png");
}

} // namespace
