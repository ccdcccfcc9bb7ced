// The yardstick of the launcher's benchmarks: a bare Qt WebEngine program that
// shows one page, with nothing of the launcher around it.
//   bare-webview <url> [<width>x<height>]   (1280x770 when no size is given)
// Prints "step <name>" at its first steps and "loaded <ms since the epoch>" when the
// first load has finished.
#include <QApplication>
#include <QDateTime>
#include <QSize>
#include <QStringList>
#include <QWebEngineView>
#include <QInputEvent>

#include <chrono>
#include <cstdint>
#include <cstdio>

namespace {

// With BARE_INPUT_TRACE set: each key press and click as it reaches the window,
// with how long after the X server stamped it (its monotonic clock, in ms), in
// the launcher's words so that one parser reads both.
class InputTrace : public QObject {
public:
    bool eventFilter(QObject* watched, QEvent* e) override {
        if (watched->isWindowType() && (e->type() == QEvent::KeyPress || e->type() == QEvent::MouseButtonPress)) {
            const auto now = static_cast<std::uint32_t>(std::chrono::duration_cast<std::chrono::milliseconds>(
                                                            std::chrono::steady_clock::now().time_since_epoch())
                                                            .count());
            const auto stamp = static_cast<std::uint32_t>(static_cast<QInputEvent*>(e)->timestamp());
            std::printf("input: %s reached the game window %d ms after the X server's stamp\n",
                        e->type() == QEvent::KeyPress ? "key" : "click", static_cast<std::int32_t>(now - stamp));
            std::fflush(stdout);
        }
        return false;
    }
};

} // namespace

int main(int argc, char** argv) {
    std::puts("step main() reached");
    std::fflush(stdout);
    QApplication app(argc, argv);
    if (argc < 2) return 2;
    InputTrace trace;
    if (qEnvironmentVariableIsSet("BARE_INPUT_TRACE")) app.installEventFilter(&trace);
    std::puts("step application object made");
    std::fflush(stdout);
    QWebEngineView view;
    QSize size(1280, 770);
    if (argc > 2) {
        const QStringList wh = QString::fromLocal8Bit(argv[2]).split(u'x');
        if (wh.size() == 2) size = QSize(wh[0].toInt(), wh[1].toInt());
    }
    view.resize(size);
    bool first = true;
    QObject::connect(&view, &QWebEngineView::loadFinished, [&](bool) {
        if (!first) return;
        first = false;
        std::printf("loaded %lld\n", static_cast<long long>(QDateTime::currentMSecsSinceEpoch()));
        std::fflush(stdout);
    });
    view.load(QUrl(QString::fromLocal8Bit(argv[1])));
    std::puts("step page requested");
    std::fflush(stdout);
    view.show();
    return app.exec();
}
