// A stand-in for the launcher's main window in end-to-end tests: a 1000x700
// top-level window with a message-link endpoint on its X window id, which writes
// every message it receives to a file, one line each: "id wParam lParam text".
// Its id goes to "<file>.id" once it listens.
//
//   embed-host <file>                               the window
//   embed-host --send <to> <id> <wParam> <lParam>   sends one message, prints the answer
#include "ipc/Link.h"

#include <QApplication>
#include <QFile>
#include <QTextStream>
#include <QWidget>

#include <cstdio>
#include <memory>
#include <string>

int main(int argc, char** argv) {
    if (argc == 6 && std::string(argv[1]) == "--send") {
        QCoreApplication app(argc, argv);
        const ipc::Message m{
            static_cast<std::uint32_t>(std::stoul(argv[3])), std::stoull(argv[4]), std::stoll(argv[5]), {}};
        std::printf("%lld\n", static_cast<long long>(ipc::SendMessage(std::stoull(argv[2]), m, 3000)));
        return 0;
    }
    if (argc != 2) {
        std::fprintf(stderr, "usage: embed-host <file> | --send <to> <id> <wParam> <lParam>\n");
        return 2;
    }
    QApplication app(argc, argv);
    QWidget window;
    window.setWindowTitle(QStringLiteral("embed-host"));
    window.setStyleSheet(QStringLiteral("background: #606060"));
    window.resize(1000, 700);
    window.show();
    const ipc::WindowId id = window.winId();

    QFile log(QString::fromLocal8Bit(argv[1]));
    if (!log.open(QIODevice::WriteOnly | QIODevice::Append)) return 1;
    ipc::Endpoint endpoint(id, [&log](const ipc::Message& m) -> std::int64_t {
        QTextStream(&log) << m.id << ' ' << m.wParam << ' ' << m.lParam << ' '
                          << QString::fromStdString(m.text) << '\n';
        log.flush();
        return 0;
    });
    if (!endpoint.IsListening()) return 1;
    QFile idFile(QString::fromLocal8Bit(argv[1]) + QStringLiteral(".id"));
    if (!idFile.open(QIODevice::WriteOnly)) return 1;
    idFile.write(QByteArray::number(static_cast<qulonglong>(id)));
    idFile.close();
    return app.exec();
}
