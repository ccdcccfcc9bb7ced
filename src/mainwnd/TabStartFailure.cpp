#include "mainwnd/TabStartFailure.h"

#include <csignal>

std::optional<QString> TabStartFailureText(const TabProcessEnd& end, bool rootWithoutSandboxSwitch) {
    if (!end.crashed && end.code == 0) return std::nullopt;
    // Ended on request (by the session, a terminal, the user's kill): no failure.
    if (end.crashed && (end.code == SIGTERM || end.code == SIGINT || end.code == SIGHUP)) return std::nullopt;
    QString reason;
    if (rootWithoutSandboxSwitch) {
        reason =
            QStringLiteral("网页组件不能以 root 身份运行。\n请以普通用户身份启动 6182Orvane。");
    } else if (end.crashed && end.code == SIGKILL) {
        reason = QStringLiteral("网页进程被系统结束（信号 9），可能是内存不足。");
    } else if (end.crashed && (end.code == SIGTRAP || end.code == SIGABRT)) {
        // The engine stops itself this way when a check fails, most often for want of memory.
        reason =
            QStringLiteral("网页组件自行中止（信号 %1），可能是可用内存不足或组件已损坏。").arg(end.code);
    } else if (end.crashed) {
        reason = QStringLiteral("网页进程意外结束（信号 %1）。").arg(end.code);
    } else {
        reason = QStringLiteral("网页进程意外退出（退出码 %1）。").arg(end.code);
    }
    return QStringLiteral("6182Orvane 无法启动网页组件，游戏页面不能显示。\n") + reason;
}
