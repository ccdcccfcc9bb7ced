// The yardstick of the launcher's benchmarks: a bare Qt WebEngine program that
// shows one page, with nothing of the launcher around it.
//   bare-webview <url>
// Prints "loaded <ms since the epoch>" when the first load has finished.
#include <QApplication>
#include <QDateTime>
#include <QWebEngineView>
#include <cstdio>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    if (argc < 2) return 2;
    QWebEngineView view;
    view.resize(1280, 770);
    bool first = true;
    QObject::connect(&view, &QWebEngineView::loadFinished, [&](bool) {
        if (!first) return;
        first = false;
        std::printf("loaded %lld\n", static_cast<long long>(QDateTime::currentMSecsSinceEpoch()));
        std::fflush(stdout);
    });
    view.load(QUrl(QString::fromLocal8Bit(argv[1])));
    view.show();
    return app.exec();
}
