#pragma once
// The lines of a private-profile INI file held in memory: keys looked up and set
// as the profile calls do, sections and keys matched without regard to case,
// every other line kept as it is.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

class ProfileText {
public:
    ProfileText() = default;
    explicit ProfileText(std::string_view text);

    // The value, unquoted; nullopt when the key does not exist.
    std::optional<std::string> Find(std::string_view section, std::string_view key) const;
    // The value, or def when the key is missing; at most bufferChars - 1
    // characters (UTF-8 code points) are returned, none for 0.
    std::string GetString(std::string_view section, std::string_view key, std::string_view def,
                          std::size_t bufferChars = 4096) const;
    // Leading decimal digits (optional sign) of the value, def when the key is
    // missing, 0 when the value has no digits.
    int GetInt(std::string_view section, std::string_view key, int def) const;

    // Replaces the key's line in place, else appends it to its section, else
    // appends the section at the end.
    void Set(std::string_view section, std::string_view key, std::string_view value);
    // Removes the key's line; false when there was none.
    bool Remove(std::string_view section, std::string_view key);

    // The text to store: every line ended by CR LF.
    std::string Text() const;
    // Whether Set or Remove changed a line since the text was made.
    bool Changed() const { return m_changed; }

private:
    std::vector<std::string> m_lines;
    bool m_changed = false;
};

} // namespace platform
