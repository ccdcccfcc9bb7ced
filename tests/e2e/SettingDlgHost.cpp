// The hot-key settings dialog on its own, as a launcher's menu opens it: it exits
// with the dialog's result (1 saved, 2 cancelled). Copied beside a launcher's
// program file, it reads and writes that launcher's "Statistic.ini".
#include "mainwnd/SettingDlg.h"

#include <QApplication>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    CSettingDlg dlg;
    return dlg.exec();
}
