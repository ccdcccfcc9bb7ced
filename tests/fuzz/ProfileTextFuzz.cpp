// A stored file's text ("Statistic.ini", a settings key) as anyone may have left
// it: every reading, and a change written back, which must keep the change and
// read the same again.
#include "platform/ProfileText.h"

#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    // The first line names the section and key that are read and written.
    const std::size_t nl = text.find('\n');
    const std::string_view head = nl == std::string_view::npos ? text : text.substr(0, nl);
    const std::size_t eq = head.find('=');
    const std::string section(head.substr(0, eq == std::string_view::npos ? head.size() : eq));
    const std::string key = eq == std::string_view::npos ? "Key" : std::string(head.substr(eq + 1));
    platform::ProfileText file(text);
    (void)file.Find(section, key);
    (void)file.GetString(section, key, "def", 32);
    (void)file.GetInt(section, key, -1);
    (void)file.GetInt("Orvn", "Count", 0);
    // A plain name written back must read as written.
    const auto plain = [](const std::string& name) {
        return !name.empty() &&
               name.find_first_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789_") ==
                   std::string::npos;
    };
    if (!plain(section) || !plain(key)) return 0;
    file.Set(section, key, "42");
    const platform::ProfileText written(file.Text());
    if (written.GetInt(section, key, -1) != 42) std::abort();
    file.Remove(section, key);
    return 0;
}
