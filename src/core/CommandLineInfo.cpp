/*
 * Answers "--help" and "--version" (or "-h" and "-v") with text to print, and gives nothing for
 * any other command line, including one with more arguments.
 */
#include "core/CommandLineInfo.h"

#include "core/Constants.h"

std::optional<std::string> CommandLineInfo(const std::vector<std::string>& args) {
    // args[0] is the program, so a size of exactly 2 means a single argument; "quillet3 --help x"
    // returns nothing.
    if (args.size() != 2) return std::nullopt;
    const std::string& a = args[1];
    // The version text is the program's name, kAppVersion and a newline.
    if (a == "--version" || a == "-v") return std::string("quillet3 ") + kAppVersion + "\n";
    if (a != "--help" && a != "-h") return std::nullopt;
    // The help text is a single literal joined with kAppVersion at its end, so the printed version
    // always matches the build.
    return std::string("Usage: quillet3 [--help | --version]\n"
                       "\n"
                       "The 6182Orvane launcher: the portal's login page in its own windows, each\n"
                       "logged-in account's game in a tab of the main window (up to three), a boss\n"
                       "key (F10), tab and sound keys, tray and system menus, self-update.\n"
                       "\n"
                       "Started without arguments from outside its install folder it installs itself\n"
                       "for the user ($XDG_DATA_HOME/6182/GameLogin/) with desktop entries, then starts\n"
                       "the installed copy. The desktop entries start it with \"/Orvn\" and \"/uninst\".\n"
                       "\n"
                       "  --help, -h     print this text and exit\n"
                       "  --version, -v  print the version and exit\n"
                       "\n"
                       "Environment: QUILLET3_CONFIG names a Portal.ini with the portal's hosts;\n"
                       "QT_LOGGING_RULES=\"orvane.*.debug=true\" shows what the launcher does.\n"
                       "Version ") +
           kAppVersion + "\n";
}
