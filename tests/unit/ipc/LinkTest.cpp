#include "ipc/Link.h"
#include "HoldEndpoint.h"
#include "ipc/Frame.h"
#include "support/Process.h"
#include "support/TempHome.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QLocalSocket>
#include <QLoggingCategory>
#include <QThread>
#include <QTimer>

#include <gtest/gtest.h>
#include <optional>

#include <atomic>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;
using ipc::Message;
using ipc::WindowId;

bool PumpUntil(const std::function<bool()>& done, int ms = 3000) {
    QDeadlineTimer deadline(ms);
    while (!done()) {
        if (deadline.hasExpired()) return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(1);
    }
    return true;
}

// Each test gets a runtime folder of its own in a temporary home.
class IpcLink : public ::testing::Test {
protected:
    void SetUp() override {
        m_runtime = m_home.Root() + "/run";
        fs::create_directory(m_runtime);
        fs::permissions(m_runtime, fs::perms::owner_all);
        TempHome::Set("XDG_RUNTIME_DIR", m_runtime);
        // Without a display the folder's name has no display in it.
        if (const char* d = std::getenv("DISPLAY")) m_display = d;
        ::unsetenv("DISPLAY");
    }
    void TearDown() override {
        ::unsetenv("XDG_RUNTIME_DIR");
        if (m_display) ::setenv("DISPLAY", m_display->c_str(), 1);
    }
    std::optional<std::string> m_display;

    std::string Folder() const { return m_runtime + "/6182Orvane/"; }

    // A second process of this program that holds an endpoint until it is killed.
    std::unique_ptr<ChildProcess> StartHolder(WindowId id) {
        auto child = std::make_unique<ChildProcess>(std::vector<std::string>{
            fs::read_symlink("/proc/self/exe").string(), "--hold-endpoint", std::to_string(id)});
        EXPECT_TRUE(PumpUntil([&] { return ipc::EndpointListens(id); }, 5000))
            << "the other process has no endpoint";
        return child;
    }

    TempHome m_home;
    std::string m_runtime;
};

// Collects what an endpoint receives.
struct Inbox {
    std::vector<Message> messages;
    ipc::Endpoint::Handler Handler() {
        return [this](const Message& m) -> std::int64_t {
            messages.push_back(m);
            return static_cast<std::int64_t>(messages.size());
        };
    }
};

// Counts the connections that endpoints accept, from the link's own debug log.
class AcceptCounter {
public:
    AcceptCounter() {
        s_count = 0;
        QLoggingCategory::setFilterRules(QStringLiteral("orvane.ipc.debug=true"));
        m_previous = qInstallMessageHandler(&AcceptCounter::Handle);
    }
    ~AcceptCounter() {
        qInstallMessageHandler(m_previous);
        QLoggingCategory::setFilterRules(QString());
    }
    int Count() const { return s_count; }

private:
    static void Handle(QtMsgType, const QMessageLogContext& context, const QString& text) {
        if (context.category && std::string(context.category) == "orvane.ipc" && text.contains("accepts"))
            ++s_count;
    }
    static inline int s_count = 0;
    QtMessageHandler m_previous = nullptr;
};

TEST_F(IpcLink, EndpointFolderAndSocketsAreTheUsersOnly) {
    EXPECT_EQ(ipc::EndpointFolder(), Folder());
    EXPECT_EQ(fs::status(Folder()).permissions() & fs::perms::all, fs::perms::owner_all);
    // A folder that others may enter is closed before it is used.
    fs::permissions(Folder(), fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                                  fs::perms::others_read | fs::perms::others_exec);
    Inbox inbox;
    ipc::Endpoint endpoint(11, inbox.Handler());
    ASSERT_TRUE(endpoint.IsListening());
    EXPECT_EQ(fs::status(Folder()).permissions() & fs::perms::all, fs::perms::owner_all);
    EXPECT_TRUE(fs::is_socket(Folder() + "11"));
    EXPECT_EQ(fs::status(Folder() + "11").permissions() & (fs::perms::group_all | fs::perms::others_all),
              fs::perms::none);
    EXPECT_EQ(ipc::EndpointsInFolder(), std::vector<WindowId>{11});
    TempHome::Set("XDG_RUNTIME_DIR", "");
    EXPECT_EQ(ipc::EndpointFolder(), "/tmp/6182Orvane-" + std::to_string(::getuid()) + "/");
}

TEST_F(IpcLink, FolderOfAnotherUserIsNeverUsedAndTheCacheFolderStandsIn) {
    if (::geteuid() != 0) GTEST_SKIP() << "handing a folder to another user needs root";
    fs::create_directory(Folder());
    ASSERT_EQ(::chown(Folder().c_str(), 65534, 65534), 0);
    const std::string cache = m_home.Root() + "/home/.cache/6182Orvane/";
    EXPECT_EQ(ipc::EndpointFolder(), cache);
    Inbox inbox;
    {
        ipc::Endpoint endpoint(12, inbox.Handler());
        EXPECT_TRUE(endpoint.IsListening());
        EXPECT_FALSE(fs::exists(Folder() + "12"));
        EXPECT_TRUE(fs::is_socket(cache + "12"));
        EXPECT_EQ(fs::status(cache).permissions() & fs::perms::all, fs::perms::owner_all);
        EXPECT_TRUE(ipc::PostMessage(12, {UM_SOUNDSTATE, 1, 0, {}}));
        EXPECT_TRUE(PumpUntil([&] { return inbox.messages.size() == 1; }));
    }
    // Both taken, the second through a link to a folder of another user: no link at all.
    fs::remove_all(cache);
    const std::string elsewhere = m_home.Root() + "/elsewhere";
    fs::create_directory(elsewhere);
    ASSERT_EQ(::chown(elsewhere.c_str(), 65534, 65534), 0);
    fs::create_directory_symlink(elsewhere, m_home.Root() + "/home/.cache/6182Orvane");
    EXPECT_EQ(ipc::EndpointFolder(), "");
    ipc::Endpoint endpoint(14, inbox.Handler());
    EXPECT_FALSE(endpoint.IsListening());
    EXPECT_FALSE(fs::exists(elsewhere + "/14"));
    EXPECT_FALSE(ipc::PostMessage(14, {UM_SOUNDSTATE, 1, 0, {}}));
}

// X servers number their windows alike: the endpoints of one display are not
// those of another.
TEST_F(IpcLink, EachDisplayHasItsOwnEndpoints) {
    ::setenv("DISPLAY", ":5.0", 1);
    EXPECT_EQ(ipc::EndpointFolder(), m_runtime + "/6182Orvane-:5/");
    Inbox inbox;
    ipc::Endpoint endpoint(13, inbox.Handler());
    ASSERT_TRUE(endpoint.IsListening());
    EXPECT_TRUE(ipc::EndpointListens(13));
    ::setenv("DISPLAY", "localhost:6", 1);
    EXPECT_EQ(ipc::EndpointFolder(), m_runtime + "/6182Orvane-localhost:6/");
    EXPECT_FALSE(ipc::EndpointListens(13));
    EXPECT_TRUE(ipc::EndpointsInFolder().empty());
    ::setenv("DISPLAY", ":5", 1);
    EXPECT_TRUE(ipc::EndpointListens(13));
}

TEST_F(IpcLink, PostsArriveInOrderOverOneConnectionThatReconnectsAfterABreak) {
    AcceptCounter accepts;
    Inbox inbox;
    auto endpoint = std::make_unique<ipc::Endpoint>(21, inbox.Handler());
    ASSERT_TRUE(endpoint->IsListening());
    std::vector<Message> sent;
    for (std::uint64_t i = 0; i < 300; ++i) {
        sent.push_back({i % 3 ? UM_SOUNDSTATE : WM_COPYDATA, i, -static_cast<std::int64_t>(i),
                        i % 3 ? "" : "电信一区-玩家" + std::to_string(i)});
        ASSERT_TRUE(ipc::PostMessage(21, sent.back()));
    }
    ASSERT_TRUE(PumpUntil([&] { return inbox.messages.size() == sent.size(); }));
    EXPECT_EQ(inbox.messages, sent);
    EXPECT_EQ(inbox.messages.back().senderPid, ::getpid()) << "the sender is known to the endpoint";
    EXPECT_EQ(accepts.Count(), 1);

    // The window goes: its socket goes with it, and posts fail.
    endpoint.reset();
    EXPECT_FALSE(fs::exists(Folder() + "21"));
    EXPECT_FALSE(ipc::EndpointListens(21));
    EXPECT_FALSE(ipc::PostMessage(21, sent[0]));
    // A window of the same id comes back: the next post reconnects.
    Inbox second;
    endpoint = std::make_unique<ipc::Endpoint>(21, second.Handler());
    EXPECT_TRUE(ipc::PostMessage(21, sent[1]));
    ASSERT_TRUE(PumpUntil([&] { return second.messages.size() == 1; }));
    EXPECT_EQ(second.messages[0], sent[1]);
    EXPECT_FALSE(ipc::PostMessage(0, sent[1]));
    EXPECT_FALSE(ipc::EndpointListens(0));
}

TEST_F(IpcLink, SendWaitsForTheAnswerOfAnotherProcess) {
    auto holder = StartHolder(31);
    EXPECT_EQ(ipc::SendMessage(31, {WM_COPYDATA, 0, 0, "电信一区-玩家甲"}), 22); // its UTF-8 bytes
    EXPECT_EQ(ipc::SendMessage(31, {WM_SYSCOMMAND, 6, 6182, {}}), 6176);
    EXPECT_TRUE(ipc::PostMessage(31, {UM_SOUNDSTATE, 1, 0, {}}));

    // No answer within the time: 0 then, and the late answer is not taken for the next one.
    QElapsedTimer t;
    t.start();
    EXPECT_EQ(ipc::SendMessage(31, {kSlowMessage, 1500, 99, {}}, 200), 0);
    EXPECT_GE(t.elapsed(), 190);
    EXPECT_LT(t.elapsed(), 1000);
    EXPECT_EQ(ipc::SendMessage(31, {WM_USER, 1, 8, {}}), 7);

    // A live endpoint is not stolen by a second one of the same id.
    Inbox inbox;
    ipc::Endpoint rival(31, inbox.Handler());
    EXPECT_FALSE(rival.IsListening());
    EXPECT_EQ(ipc::SendMessage(31, {WM_USER, 1, 3, {}}), 2);
}

TEST_F(IpcLink, KilledProcessLeavesAStaleSocketThatIsNoWindow) {
    auto holder = StartHolder(41);
    ::kill(holder->Pid(), SIGKILL);
    ASSERT_TRUE(holder->Wait(std::chrono::seconds(5)).has_value());
    ASSERT_TRUE(fs::is_socket(Folder() + "41")); // nobody removed it
    EXPECT_EQ(ipc::EndpointsInFolder(), std::vector<WindowId>{41});

    EXPECT_FALSE(ipc::EndpointListens(41));
    QElapsedTimer t;
    t.start();
    EXPECT_EQ(ipc::SendMessage(41, {WM_COPYDATA, 0, 0, "一区-甲"}), 0);
    EXPECT_EQ(ipc::SendMessage(42, {WM_COPYDATA, 0, 0, "一区-甲"}), 0); // never was a window
    EXPECT_LT(t.elapsed(), 100);
    EXPECT_FALSE(ipc::PostMessage(41, {UM_SOUNDSTATE, 0, 0, {}}));

    // The id is free again; a send within this thread reaches the handler directly.
    Inbox inbox;
    ipc::Endpoint endpoint(41, inbox.Handler());
    ASSERT_TRUE(endpoint.IsListening());
    EXPECT_TRUE(ipc::EndpointListens(41));
    EXPECT_EQ(ipc::SendMessage(41, {WM_COPYDATA, 0, 0, "一区-甲"}), 1);
}

TEST_F(IpcLink, BadClientsAreCutOffWithoutDisturbingOthers) {
    Inbox inbox;
    ipc::Endpoint endpoint(51, inbox.Handler());
    ASSERT_TRUE(endpoint.IsListening());
    QString path = QString::fromStdString(Folder() + "51");
    auto connectRaw = [&](const std::string& bytes) {
        auto s = std::make_unique<QLocalSocket>();
        s->connectToServer(path);
        EXPECT_TRUE(s->waitForConnected(1000));
        s->write(bytes.data(), static_cast<qint64>(bytes.size()));
        s->flush();
        return s;
    };
    ipc::Frame post;
    post.message = {UM_SOUNDSTATE, 1, 0, {}};
    std::string good = *ipc::EncodeFrame(post);
    ipc::Frame answer;
    answer.kind = ipc::FrameKind::Answer;

    // Half a frame, then silence: the endpoint waits for the rest without blocking.
    auto idle = connectRaw(good.substr(0, 10));
    struct Bad {
        const char* what;
        std::string bytes;
    };
    const std::vector<Bad> bad = {
        {"a 4 GiB length", "\xff\xff\xff\xff" + std::string(1000, 'x')},
        {"just over the limit", std::string("\x01\0\x01\0", 4) + std::string(ipc::kMaxFrame + 1, '\0')},
        {"an unknown kind", std::string(good).replace(4, 1, "\x07")},
        {"text that is not UTF-8",
         std::string("\x1e\0\0\0", 4) + good.substr(4, 25) + std::string("\x01\0\0\0\xff", 5)},
        {"an answer nobody asked for", *ipc::EncodeFrame(answer)},
    };
    for (const Bad& b : bad) {
        auto s = connectRaw(b.bytes);
        EXPECT_TRUE(PumpUntil([&] { return s->state() == QLocalSocket::UnconnectedState; })) << b.what;
    }
    // A well-behaved sender in another thread still gets through, answered.
    std::int64_t answered = -1;
    std::unique_ptr<QThread> sender(QThread::create([&] {
        answered = ipc::SendMessage(51, {WM_COPYDATA, 0, 0, "一区-甲"});
    }));
    sender->start();
    ASSERT_TRUE(PumpUntil([&] { return sender->isFinished(); }));
    EXPECT_EQ(answered, 1);
    EXPECT_TRUE(ipc::PostMessage(51, post.message));
    ASSERT_TRUE(PumpUntil([&] { return inbox.messages.size() == 2; }));
    EXPECT_EQ(inbox.messages[1], post.message);
    EXPECT_EQ(idle->state(), QLocalSocket::ConnectedState);
}

TEST_F(IpcLink, HandlerWithANestedLoopGetsLaterMessagesAfterItReturns) {
    std::vector<std::string> events;
    int depth = 0;
    std::unique_ptr<ipc::Endpoint> endpoint;
    endpoint = std::make_unique<ipc::Endpoint>(61, [&](const Message& m) -> std::int64_t {
        EXPECT_EQ(depth, 0) << "handler entered twice";
        ++depth;
        events.push_back(m.text);
        if (m.id == WM_COPYDATA) { // a message box: a nested loop while posts come in
            QEventLoop box;
            QTimer::singleShot(0, [] {
                for (const char* t : {"p1", "p2", "p3"})
                    ipc::PostMessage(61, {UM_SOUNDSTATE, 0, 0, t});
            });
            QTimer::singleShot(200, &box, &QEventLoop::quit);
            box.exec();
            events.push_back("box closed");
        }
        if (m.id == WM_SYSCOMMAND) endpoint.reset(); // the window closes itself
        --depth;
        return 42;
    });
    std::int64_t answered = -1;
    std::unique_ptr<QThread> sender(QThread::create([&] {
        answered = ipc::SendMessage(61, {WM_COPYDATA, 0, 0, "send"});
    }));
    sender->start();
    ASSERT_TRUE(PumpUntil([&] { return sender->isFinished() && events.size() == 5; }));
    EXPECT_EQ(answered, 42);
    EXPECT_EQ(events, (std::vector<std::string>{"send", "box closed", "p1", "p2", "p3"}));

    // Destroyed by its own handler with more messages queued behind: they are dropped quietly.
    ipc::PostMessage(61, {WM_SYSCOMMAND, SC_CLOSE, 0, "close"});
    ipc::PostMessage(61, {UM_SOUNDSTATE, 0, 0, "after"});
    ASSERT_TRUE(PumpUntil([&] { return !endpoint; }));
    PumpUntil([] { return false; }, 100);
    EXPECT_EQ(events.back(), "close");
    EXPECT_FALSE(ipc::EndpointListens(61));
}

TEST_F(IpcLink, LargeFramesDuringANestedLoopWaitInBoundedSpaceAndAllArrive) {
    // While a handler shows a box, a peer streams 12 MB of large frames: the
    // endpoint keeps about 1 MiB of them, the sender waits, and once the box
    // closes every frame arrives, in order.
    constexpr int kFrames = 200;
    const std::string big(60000, 'x');
    std::vector<std::string> got;
    std::size_t mostQueued = 0;
    bool boxFull = false;
    ipc::Endpoint* self = nullptr;
    ipc::Endpoint endpoint(81, [&](const Message& m) -> std::int64_t {
        got.push_back(m.text.size() == big.size() ? std::to_string(m.wParam) : m.text);
        if (m.text == "box") {
            boxFull = PumpUntil(
                [&] {
                    mostQueued = std::max(mostQueued, self->QueuedBytes());
                    return self->QueuedBytes() >= 1000000;
                },
                20000);
            // It stays so for a while: nothing more is read.
            PumpUntil(
                [&] {
                    mostQueued = std::max(mostQueued, self->QueuedBytes());
                    return false;
                },
                500);
        }
        return 0;
    });
    self = &endpoint;
    ASSERT_TRUE(endpoint.IsListening());
    const QString path = QString::fromStdString(Folder() + "81");
    std::atomic<int> written{0};
    std::unique_ptr<QThread> sender(QThread::create([&] {
        QLocalSocket s;
        s.connectToServer(path);
        if (!s.waitForConnected(1000)) return;
        ipc::Frame f;
        f.message = {UM_SOUNDSTATE, 0, 0, "box"};
        std::string bytes = *ipc::EncodeFrame(f);
        for (int i = 0; i < kFrames; ++i) {
            f.message = {UM_SOUNDSTATE, static_cast<std::uint64_t>(i), 0, big};
            bytes += *ipc::EncodeFrame(f);
        }
        s.write(bytes.data(), static_cast<qint64>(bytes.size()));
        while (s.bytesToWrite() > 0 && s.state() == QLocalSocket::ConnectedState)
            s.waitForBytesWritten(30000);
        written = 1;
    }));
    sender->start();
    ASSERT_TRUE(PumpUntil([&] { return got.size() == kFrames + 1u; }, 60000)) << got.size();
    EXPECT_TRUE(boxFull);
    EXPECT_LE(mostQueued, 1024u * 1024u + ipc::kMaxFrame + ipc::kFrameHeader);
    for (int i = 0; i < kFrames; ++i)
        ASSERT_EQ(got[i + 1], std::to_string(i));
    EXPECT_EQ(endpoint.QueuedBytes(), 0u);
    sender->wait();
    EXPECT_EQ(written, 1);
}

TEST_F(IpcLink, StalledAndSurplusConnectionsAreDroppedWhileGoodOnesStay) {
    Inbox inbox;
    ipc::Endpoint endpoint(71, inbox.Handler());
    ASSERT_TRUE(endpoint.IsListening());
    const QString path = QString::fromStdString(Folder() + "71");
    ipc::Frame post;
    post.message = {UM_SOUNDSTATE, 1, 0, {}};
    const std::string good = *ipc::EncodeFrame(post);
    auto open = [&] {
        auto s = std::make_unique<QLocalSocket>();
        s->connectToServer(path);
        s->waitForConnected(1000);
        return s;
    };
    auto send = [](QLocalSocket& s, const std::string& bytes) {
        s.write(bytes.data(), static_cast<qint64>(bytes.size()));
        s.flush();
    };

    // A peer that sent a whole frame and stays, as the launcher's processes do.
    auto kept = open();
    send(*kept, good);
    // One that says nothing, and one that trickles a frame a byte a second.
    auto silent = open();
    auto trickle = open();
    std::size_t sent = 0;
    QTimer drip;
    QObject::connect(&drip, &QTimer::timeout, [&] {
        if (sent < good.size() && trickle->state() == QLocalSocket::ConnectedState)
            send(*trickle, good.substr(sent++, 1));
    });
    drip.start(1000);
    ASSERT_TRUE(PumpUntil([&] { return inbox.messages.size() == 1; }));
    EXPECT_TRUE(PumpUntil(
        [&] {
            return silent->state() == QLocalSocket::UnconnectedState &&
                   trickle->state() == QLocalSocket::UnconnectedState;
        },
        9000))
        << "stalled connections are held";
    drip.stop();
    EXPECT_LT(sent, good.size());
    EXPECT_EQ(kept->state(), QLocalSocket::ConnectedState);
    EXPECT_EQ(inbox.messages.size(), 1u);

    // A flood of well-formed connections: the endpoint holds a bounded number and
    // closes the rest; once the flood goes, others get through again.
    std::vector<std::unique_ptr<QLocalSocket>> flood;
    for (int i = 0; i < 200; ++i) {
        flood.push_back(open());
        send(*flood.back(), good);
    }
    PumpUntil([&] { return inbox.messages.size() >= 60; }, 5000);
    PumpUntil([] { return false; }, 300);
    const std::size_t held = endpoint.ConnectionCount();
    EXPECT_LE(held, 64u);
    const auto closed = std::count_if(flood.begin(), flood.end(), [](const auto& s) {
        return s->state() == QLocalSocket::UnconnectedState;
    });
    EXPECT_GE(closed, 200 - 64) << "the endpoint holds " << held;
    EXPECT_EQ(kept->state(), QLocalSocket::ConnectedState);
    flood.clear();
    ASSERT_TRUE(PumpUntil([&] { return endpoint.ConnectionCount() == 1; }));
    const std::size_t before = inbox.messages.size();
    std::int64_t answered = -1;
    std::unique_ptr<QThread> sender(QThread::create([&] {
        answered = ipc::SendMessage(71, {WM_COPYDATA, 0, 0, "一区-甲"});
    }));
    sender->start();
    ASSERT_TRUE(PumpUntil([&] { return sender->isFinished(); }));
    EXPECT_EQ(answered, static_cast<std::int64_t>(before + 1));
}

TEST_F(IpcLink, EndpointOutOfDescriptorsKeepsListening) {
    auto holder = StartHolder(72);
    ASSERT_TRUE(holder);
    // The holder gets a few descriptors more than it has open now.
    std::size_t open = 0;
    for ([[maybe_unused]] const auto& e :
         fs::directory_iterator("/proc/" + std::to_string(holder->Pid()) + "/fd"))
        ++open;
    const rlimit tight{open + 4, open + 4};
    ASSERT_EQ(::prlimit(holder->Pid(), RLIMIT_NOFILE, &tight, nullptr), 0);

    // A flood that takes them all and then some.
    const QString path = QString::fromStdString(Folder() + "72");
    std::vector<std::unique_ptr<QLocalSocket>> flood;
    for (int i = 0; i < 40; ++i) {
        flood.push_back(std::make_unique<QLocalSocket>());
        flood.back()->connectToServer(path);
    }
    PumpUntil([] { return false; }, 1500);
    EXPECT_TRUE(fs::is_socket(Folder() + "72")) << "the endpoint gave up its socket";
    flood.clear();

    // Once the flood is gone (the holder closes what it took as the other ends go)
    // it answers again.
    EXPECT_TRUE(PumpUntil([] { return ipc::EndpointListens(72); }, 10000));
    EXPECT_EQ(ipc::SendMessage(72, {WM_COPYDATA, 0, 0, "abc"}, 5000), 3);
}

} // namespace
