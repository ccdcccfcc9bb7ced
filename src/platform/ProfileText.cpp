/*
 * Parses INI text into lines, keeps those lines as the only record of the file, and answers every
 * lookup and change by scanning them afresh with Locate. A line is classed only while scanning: a
 * "[name]" line opens a section, a "key=value" line that is not a comment is a key, and every
 * other line is left untouched, so blank lines and comments survive a round trip. Set and Remove
 * mark the text changed, and Text joins the lines back for storing.
 */
#include "platform/ProfileText.h"

#include "platform/TextUtil.h"

namespace platform {
namespace {

// Strips blanks, tabs, CR and LF at both ends; an all-blank string gives an empty view.
std::string_view Trim(std::string_view s) {
    const char* ws = " \t\r\n";
    auto b = s.find_first_not_of(ws);
    if (b == std::string_view::npos) return {};
    auto e = s.find_last_not_of(ws);
    return s.substr(b, e - b + 1);
}

// "[name]" lines open a section; returns the section name for such a line.
std::optional<std::string_view> SectionOf(std::string_view line) {
    auto t = Trim(line);
    // A line shorter than two characters cannot hold both brackets; anything after the first "]"
    // is ignored, so "[ Main ] ; note" names the section Main.
    if (t.size() < 2 || t.front() != '[') return std::nullopt;
    auto close = t.find(']');
    if (close == std::string_view::npos) return std::nullopt;
    return Trim(t.substr(1, close - 1));
}

std::optional<std::pair<std::string_view, std::string_view>> KeyValueOf(std::string_view line) {
    auto t = Trim(line);
    // Lines starting with ";" are comments, a line without "=" is skipped, and " a = b " gives the
    // pair a and b.
    if (t.empty() || t.front() == ';') return std::nullopt;
    auto eq = t.find('=');
    if (eq == std::string_view::npos) return std::nullopt;
    return std::make_pair(Trim(t.substr(0, eq)), Trim(t.substr(eq + 1)));
}

struct Location {
    bool sectionFound = false;
    std::size_t sectionEnd = 0; // index after the section's last key line
    std::optional<std::size_t> keyLine;
};

// Only lines inside the first section whose name matches are read, so a later section of the same
// name is ignored. sectionEnd follows the last key line, or the header when there is none, so Set
// inserts after the existing keys and before trailing blank or comment lines. Of duplicate keys,
// the first wins.
Location Locate(const std::vector<std::string>& lines, std::string_view section, std::string_view key) {
    Location loc;
    bool inSection = false;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (auto s = SectionOf(lines[i])) {
            if (inSection) break; // the first matching section is the one used
            inSection = EqualsNoCase(*s, section);
            if (inSection) {
                loc.sectionFound = true;
                loc.sectionEnd = i + 1;
            }
            continue;
        }
        if (!inSection) continue;
        if (auto kv = KeyValueOf(lines[i])) {
            loc.sectionEnd = i + 1;
            if (!loc.keyLine && EqualsNoCase(kv->first, key)) loc.keyLine = i;
        }
    }
    return loc;
}

// Removes one matching pair of outer quotes only: 'x' gives x, but a value opened with a double
// quote and closed with a single one stays as it is.
std::string Unquote(std::string_view v) {
    if (v.size() >= 2 && ((v.front() == '"' && v.back() == '"') || (v.front() == '\'' && v.back() == '\'')))
        v = v.substr(1, v.size() - 2);
    return std::string(v);
}

} // namespace

// Splits on LF and drops one CR per line; a final LF adds no empty line, so "a\r\nb\n" gives the
// lines a and b, and empty text gives no lines.
ProfileText::ProfileText(std::string_view text) {
    for (std::size_t start = 0; start < text.size();) {
        auto end = text.find('\n', start);
        std::string line(
            text.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start));
        if (!line.empty() && line.back() == '\r') line.pop_back();
        m_lines.push_back(std::move(line));
        start = end == std::string_view::npos ? text.size() : end + 1;
    }
}

std::optional<std::string> ProfileText::Find(std::string_view section, std::string_view key) const {
    auto loc = Locate(m_lines, section, key);
    if (!loc.keyLine) return std::nullopt;
    return Unquote(KeyValueOf(m_lines[*loc.keyLine])->second);
}

std::string ProfileText::GetString(std::string_view section, std::string_view key, std::string_view def,
                                   std::size_t bufferChars) const {
    auto v = Find(section, key);
    // The default is trimmed as stored values are. bufferChars 0 returns nothing even for a found
    // key, and bufferChars 4 keeps at most 3 code points.
    std::string value = v ? *v : std::string(Trim(def));
    if (bufferChars == 0) return {};
    return TruncateCodePoints(value, bufferChars - 1);
}

int ProfileText::GetInt(std::string_view section, std::string_view key, int def) const {
    auto v = Find(section, key);
    if (!v) return def;
    return static_cast<int>(WcstolBase10(*v));
}

void ProfileText::Set(std::string_view section, std::string_view key, std::string_view value) {
    auto loc = Locate(m_lines, section, key);
    // The line is built as key=value with the caller's spelling of the key, so an existing " a = b
    // " set to b again is rewritten as a=b; only an identical line leaves m_changed as it was.
    std::string line = std::string(key) + "=" + std::string(value);
    if (loc.keyLine) {
        if (m_lines[*loc.keyLine] == line) return;
        m_lines[*loc.keyLine] = line;
    } else if (loc.sectionFound) {
        m_lines.insert(m_lines.begin() + static_cast<std::ptrdiff_t>(loc.sectionEnd), line);
    } else {
        // A section that is not found is added at the end, spelled as the caller gave it.
        m_lines.push_back("[" + std::string(section) + "]");
        m_lines.push_back(line);
    }
    m_changed = true;
}

bool ProfileText::Remove(std::string_view section, std::string_view key) {
    auto loc = Locate(m_lines, section, key);
    if (!loc.keyLine) return false;
    // Only the first matching key line goes; a duplicate further down the same section then
    // becomes the one Find returns.
    m_lines.erase(m_lines.begin() + static_cast<std::ptrdiff_t>(*loc.keyLine));
    m_changed = true;
    return true;
}

std::string ProfileText::Text() const {
    std::string text;
    for (const auto& l : m_lines) {
        // Every line, the last one too, ends with CR LF, so a file read with bare LF endings is
        // stored with CR LF.
        text += l;
        text += "\r\n";
    }
    return text;
}

} // namespace platform
