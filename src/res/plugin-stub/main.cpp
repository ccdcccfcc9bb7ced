// A stand-in for the vendor's Fancy3D plug-in installer, packed into the launcher
// when the real one is not at hand. It behaves as the launcher expects of an
// installer: notes its arguments, shows a dialog titled "Fancy3D Game" for a while
// unless someone closes it, then exits.
//
// Its notes go to the file named by FANCY3D_STUB_LOG, and nowhere when that is
// not set (it runs from a shared temporary folder, where a fixed name is not ours
// to write), one line each: "args <arguments>", "shown <ms>", "closed <ms>",
// "exit <ms>" (milliseconds since the epoch). FANCY3D_STUB_SECONDS sets how long
// the dialog stays (default 5); 0 exits without showing it.
#include <QApplication>
#include <QCloseEvent>
#include <QDateTime>
#include <QDialog>
#include <QFile>
#include <QLabel>
#include <QTimer>
#include <QVBoxLayout>

namespace {

QString g_logPath;

void Note(const QString& line) {
    if (g_logPath.isEmpty()) return;
    QFile f(g_logPath);
    if (f.open(QIODevice::WriteOnly | QIODevice::Append)) f.write((line + QLatin1Char('\n')).toUtf8());
}

QString Now() {
    return QString::number(QDateTime::currentMSecsSinceEpoch());
}

class InstallerDialog : public QDialog {
public:
    InstallerDialog() {
        setWindowTitle(QStringLiteral("Fancy3D Game"));
        auto* layout = new QVBoxLayout(this);
        layout->addWidget(new QLabel(QStringLiteral("正在安装 Fancy3D 游戏插件……"), this));
        resize(320, 120);
    }

protected:
    void closeEvent(QCloseEvent* e) override {
        Note(QStringLiteral("closed ") + Now());
        QDialog::closeEvent(e);
    }
};

} // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    g_logPath = qEnvironmentVariable("FANCY3D_STUB_LOG");
    QStringList args = QCoreApplication::arguments().mid(1);
    Note(QStringLiteral("args ") + args.join(QLatin1Char(' ')));

    bool ok = false;
    int seconds = qEnvironmentVariableIntValue("FANCY3D_STUB_SECONDS", &ok);
    if (!ok) seconds = 5;
    if (seconds > 0) {
        InstallerDialog dialog;
        QTimer::singleShot(0, [] { Note(QStringLiteral("shown ") + Now()); });
        QTimer::singleShot(seconds * 1000, &dialog, &QDialog::reject);
        dialog.exec();
    }
    Note(QStringLiteral("exit ") + Now());
    return 0;
}
