#include "app/ProcessLog.h"

#include "core/Constants.h"
#include "core/LogLine.h"
#include "platform/LogFile.h"

#include <QCoreApplication>
#include <QString>
#include <QtGlobal>

#include <chrono>
#include <cstring>
#include <mutex>

namespace {

platform::LogFile g_log;
std::string g_role;
long g_pid = 0;
int g_utcOffset = 0; // as the process started: the crash filter cannot ask
bool g_bAllEnabled = false; // the user's rules decide, not only the level
QtMessageHandler g_previous = nullptr;
thread_local bool t_bInHandler = false;

// What the crash filter needs, noted beforehand: it may not allocate.
char g_crashPath[4096];
char g_crashPrefix[160]; // " <pid> [<role>] orvane.app fatal: "

const char* LevelName(QtMsgType type) {
    switch (type) {
    case QtDebugMsg: return "debug";
    case QtInfoMsg: return "info";
    case QtWarningMsg: return "warning";
    case QtCriticalMsg: return "critical";
    case QtFatalMsg: return "fatal";
    }
    return "warning";
}

void Write(std::string_view category, std::string_view level, std::string_view text) {
    g_log.Append(LogLine(LogStampNow(), g_pid, g_role, category, level, text));
}

void OnMessage(QtMsgType type, const QMessageLogContext& context, const QString& message) {
    // The terminal first, as without the log (a fatal message ends the process
    // after both).
    if (g_previous) g_previous(type, context, message);
    const bool serious = type == QtWarningMsg || type == QtCriticalMsg || type == QtFatalMsg;
    if ((!serious && !g_bAllEnabled) || t_bInHandler) return;
    t_bInHandler = true;
    Write(context.category ? context.category : "default", LevelName(type), message.toStdString());
    t_bInHandler = false;
}

// Appends text to a fixed buffer, cut to fit.
void Put(char* buffer, std::size_t capacity, std::size_t& used, const char* text) {
    while (*text && used + 1 < capacity)
        buffer[used++] = *text++;
    buffer[used] = '\0';
}

void PutNumber(char* buffer, std::size_t capacity, std::size_t& used, long value) {
    char digits[24];
    int n = 0;
    unsigned long v = value < 0 ? 0ul - static_cast<unsigned long>(value) : static_cast<unsigned long>(value);
    do {
        digits[n++] = static_cast<char>('0' + v % 10);
        v /= 10;
    } while (v && n < 23);
    if (value < 0) digits[n++] = '-';
    char text[24];
    for (int i = 0; i < n; ++i)
        text[i] = digits[n - 1 - i];
    text[n] = '\0';
    Put(buffer, capacity, used, text);
}

} // namespace

void OpenProcessLog(const std::vector<std::string>& args, const RunStart& start) {
    static std::once_flag once;
    std::call_once(once, [&] {
        g_role = LogRole(start);
        g_pid = static_cast<long>(QCoreApplication::applicationPid());
        g_utcOffset = LogStampNow().utcOffsetSeconds;
        g_log = platform::LogFile(LogFolder(), kLogFileName);
        g_bAllEnabled = !qEnvironmentVariableIsEmpty("QT_LOGGING_RULES") ||
                        !qEnvironmentVariableIsEmpty("QT_LOGGING_CONF");

        if (g_log.Path().size() < sizeof g_crashPath)
            std::memcpy(g_crashPath, g_log.Path().c_str(), g_log.Path().size() + 1);
        std::size_t used = 0;
        Put(g_crashPrefix, sizeof g_crashPrefix, used, " ");
        PutNumber(g_crashPrefix, sizeof g_crashPrefix, used, g_pid);
        Put(g_crashPrefix, sizeof g_crashPrefix, used, " [");
        Put(g_crashPrefix, sizeof g_crashPrefix, used, g_role.c_str());
        Put(g_crashPrefix, sizeof g_crashPrefix, used, "] orvane.app fatal: ");

        std::string started = "started " + std::string(kAppVersion) + ":";
        for (const auto& a : args)
            started += " " + a;
        Write("orvane.app", "info", started);
        g_previous = qInstallMessageHandler(&OnMessage);
    });
}

void CloseProcessLog(int exitCode) {
    if (g_log.Path().empty()) return;
    Write("orvane.app", "info", "ended with code " + std::to_string(exitCode));
}

std::string ProcessLogPath() {
    return g_log.Path();
}

void NoteCrashInLog(int signal, const char* dumpPath) {
    if (g_crashPath[0] == '\0') return;
    char line[4096 + 512];
    char time[kLogTimeSize];
    std::size_t used = 0;
    const auto now = std::chrono::system_clock::now().time_since_epoch();
    FormatLogTime({std::chrono::duration_cast<std::chrono::milliseconds>(now).count(), g_utcOffset}, time);
    Put(line, sizeof line, used, time);
    Put(line, sizeof line, used, g_crashPrefix);
    Put(line, sizeof line, used, "crashed with signal ");
    PutNumber(line, sizeof line, used, signal);
    if (dumpPath && *dumpPath) {
        Put(line, sizeof line, used, "; dump: ");
        Put(line, sizeof line, used, dumpPath);
    }
    Put(line, sizeof line, used, "\n");
    // A cut line still ends the file with a line break.
    if (line[used - 1] != '\n') line[used - 1] = '\n';
    platform::AppendLogLineRaw(g_crashPath, line, used);
}
