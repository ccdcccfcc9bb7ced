/*
 * Builds .desktop text with two layers of escaping. Each Exec argument is first quoted by the Exec
 * rules. The joined line then gets the general string escapes that the other string values get.
 * Write saves the text through a FileReplacer.
 */
#include "platform/DesktopEntry.h"

#include "platform/FileReplacer.h"

namespace platform {

std::string QuoteExecArgument(std::string_view arg) {
    const std::string_view reserved = " \t\n\"'\\><~|&;$*?#()`";
    // An empty argument becomes "" so that it still counts as an argument. "a b" comes out quoted,
    // while a%b becomes a%%b without quotes, because % is not reserved.
    bool quote = arg.empty() || arg.find_first_of(reserved) != std::string_view::npos;
    std::string out = quote ? "\"" : "";
    for (char c : arg) {
        // These four are escaped only inside quotes. An unquoted argument can hold none of them,
        // since each is in the reserved set and forces quoting.
        if (quote && (c == '"' || c == '`' || c == '$' || c == '\\')) out += '\\';
        if (c == '%') out += '%';
        out += c;
    }
    if (quote) out += '"';
    return out;
}

std::string EscapeDesktopValue(std::string_view value) {
    std::string out;
    for (std::size_t i = 0; i < value.size(); ++i) {
        char c = value[i];
        switch (c) {
        case '\\':
            out += "\\\\";
            break;
        case '\n':
            out += "\\n";
            break;
        case '\t':
            out += "\\t";
            break;
        case '\r':
            out += "\\r";
            break;
        case ' ':
            // Only a blank at index 0 becomes \s; later blanks stay literal.
            out += i == 0 ? "\\s" : " ";
            break;
        default:
            out += c;
        }
    }
    return out;
}

std::string DesktopEntry::Text() const {
    std::string execLine;
    for (const auto& a : exec)
        execLine += (execLine.empty() ? "" : " ") + QuoteExecArgument(a);
    std::string t = "[Desktop Entry]\nType=Application\n";
    t += "Name=" + EscapeDesktopValue(name) + "\n";
    if (!comment.empty()) t += "Comment=" + EscapeDesktopValue(comment) + "\n";
    // Backslashes added by quoting are doubled again here, so an argument holding $ ends up as \\$
    // in the file.
    t += "Exec=" + EscapeDesktopValue(execLine) + "\n";
    if (!icon.empty()) t += "Icon=" + EscapeDesktopValue(icon) + "\n";
    if (!workingFolder.empty()) t += "Path=" + EscapeDesktopValue(workingFolder) + "\n";
    t += "Terminal=false\n";
    // Categories is written as given, without escaping.
    if (!categories.empty()) t += "Categories=" + categories + "\n";
    return t;
}

Result<> DesktopEntry::Write(const std::string& path) const {
    FileReplacer out(path, 0755);
    std::string t = Text();
    (void)out.Write(t.data(), t.size()); // a failure comes back from Commit
    return out.Commit();
}

} // namespace platform
