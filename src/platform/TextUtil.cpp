/*
 * Parses, compares, upper-cases and truncates text: a saturating decimal parser, a byte-wise
 * comparison that ignores case, Unicode upper-casing through QString, and truncation to a count of
 * UTF-8 characters.
 */
#include "platform/TextUtil.h"

#include <QString>
#include <cctype>
#include <limits>

namespace platform {

std::int32_t WcstolBase10(std::string_view s) {
    std::size_t i = 0;
    // Skips spaces and the control characters from tab through carriage return.
    while (i < s.size() && (s[i] == ' ' || (s[i] >= '\t' && s[i] <= '\r')))
        ++i;
    bool neg = false;
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) neg = s[i++] == '-';
    std::int64_t v = 0;
    bool over = false;
    for (; i < s.size() && s[i] >= '0' && s[i] <= '9'; ++i) {
        v = v * 10 + (s[i] - '0');
        // Once the magnitude passes 2147483648 it is held there, so the 64-bit sum cannot
        // overflow: "-2147483648" gives INT32_MIN, "99999999999" gives INT32_MAX, "12ab" gives 12
        // and "abc" gives 0.
        if (v > static_cast<std::int64_t>(std::numeric_limits<std::int32_t>::max()) + 1) over = true;
        if (over) v = static_cast<std::int64_t>(std::numeric_limits<std::int32_t>::max()) + 1;
    }
    if (neg)
        return v > std::numeric_limits<std::int32_t>::max() ? std::numeric_limits<std::int32_t>::min()
                                                            : static_cast<std::int32_t>(-v);
    return v > std::numeric_limits<std::int32_t>::max() ? std::numeric_limits<std::int32_t>::max()
                                                        : static_cast<std::int32_t>(v);
}

bool EqualsNoCase(std::string_view a, std::string_view b) {
    // Strings of different byte lengths never match; otherwise the bytes are compared one at a
    // time through std::tolower.
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    return true;
}

std::string ToUpperUnicode(std::string_view utf8) {
    return QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size())).toUpper().toStdString();
}

std::string TruncateCodePoints(std::string_view utf8, std::size_t n) {
    // A character is a lead byte with at most the continuation bytes its form
    // announces; any other byte (a run of stray continuation bytes, say) counts as
    // a character of its own, so n characters never take more than 4n bytes.
    std::size_t count = 0, i = 0;
    while (i < utf8.size() && count < n) {
        const unsigned char lead = static_cast<unsigned char>(utf8[i]);
        // A lead byte of 0xF8 or above is counted as a character of one byte.
        const std::size_t length = lead >= 0xF8   ? 1
                                   : lead >= 0xF0 ? 4
                                   : lead >= 0xE0 ? 3
                                   : lead >= 0xC0 ? 2
                                                  : 1;
        std::size_t end = i + 1;
        // Only continuation bytes are taken, up to the length the lead announces: C3 A9 is one
        // character, while C3 followed by "a" ends after C3.
        while (end < utf8.size() && end < i + length &&
               (static_cast<unsigned char>(utf8[end]) & 0xC0) == 0x80)
            ++end;
        i = end;
        ++count;
    }
    return std::string(utf8.substr(0, i));
}

} // namespace platform
