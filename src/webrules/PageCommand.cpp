/*
 * Parses the app command addresses that pages navigate to and decodes their parts, all on UTF-16
 * text at fixed positions. ParseCommand reads the name at a fixed offset, and ParseLoadGame and
 * OpenUrlsTarget split the rest at the first bar past a fixed offset. When the login text holds a
 * '%', DecodeLoginText passes it through UTF-8 with its escapes undone before turning it back into
 * UTF-16. The remaining functions build the texts shown to the user and recognise sign-in
 * addresses by their path.
 */
#include "webrules/PageCommand.h"

#include <cstdint>

namespace {

constexpr std::u16string_view kAppPrefix = u"app:";
// "app:" plus two more characters puts the name at index 6, and each name compared below has 8
// characters.
constexpr std::size_t kNameAt = 6, kNameLength = 8;
// 15 is one character past the name (6 + 8 + 1).
constexpr std::size_t kLoginTextAt = 15;
// 14 is the index just past an 8-character name; the bar is searched for from there.
constexpr std::size_t kOpenTargetFrom = 14;

constexpr char16_t kReplacement = 0xFFFD;

void AppendUtf8(std::string& out, char32_t c) {
    // Example: U+4E2D is below 0x10000 and takes the three bytes E4 B8 AD.
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

// UTF-16 to UTF-8; a lone surrogate becomes U+FFFD.
std::string ToUtf8(std::u16string_view text) {
    std::string out;
    // Three bytes per unit is enough: a BMP unit needs at most 3, and a pair's 4 bytes fit in its
    // 6.
    out.reserve(text.size() * 3);
    for (std::size_t i = 0; i < text.size(); ++i) {
        char32_t c = text[i];
        // A high surrogate followed by a low one is combined; example: D83D DE00 gives 0x10000 +
        // (0x3D << 10) + 0x200 = 0x1F600.
        if (c >= 0xD800 && c < 0xDC00 && i + 1 < text.size() && text[i + 1] >= 0xDC00 &&
            text[i + 1] < 0xE000) {
            c = 0x10000 + ((c - 0xD800) << 10) + (text[i + 1] - 0xDC00);
            ++i;
        } else if (c >= 0xD800 && c < 0xE000) {
            c = kReplacement;
        }
        AppendUtf8(out, c);
    }
    return out;
}

void AppendUtf16(std::u16string& out, char32_t c) {
    // Example: 0x1F600 - 0x10000 = 0xF600, giving D800 + 0x3D = D83D and DC00 + 0x200 = DE00.
    if (c < 0x10000) {
        out += static_cast<char16_t>(c);
    } else {
        c -= 0x10000;
        out += static_cast<char16_t>(0xD800 + (c >> 10));
        out += static_cast<char16_t>(0xDC00 + (c & 0x3FF));
    }
}

// UTF-8 to UTF-16; every byte that does not start a well-formed sequence becomes
// U+FFFD (no overlong forms, no surrogates, nothing above U+10FFFF).
std::u16string FromUtf8(std::string_view bytes) {
    std::u16string out;
    std::size_t i = 0;
    while (i < bytes.size()) {
        const auto b0 = static_cast<std::uint8_t>(bytes[i]);
        std::size_t length = 0;
        char32_t c = 0, min = 0;
        if (b0 < 0x80) {
            length = 1, c = b0;
        } else if ((b0 & 0xE0) == 0xC0) {
            length = 2, c = b0 & 0x1F, min = 0x80;
        } else if ((b0 & 0xF0) == 0xE0) {
            length = 3, c = b0 & 0x0F, min = 0x800;
        } else if ((b0 & 0xF8) == 0xF0) {
            length = 4, c = b0 & 0x07, min = 0x10000;
        }
        // A continuation byte or F8 to FF as lead leaves length 0, and a sequence cut off by the
        // end also fails; one U+FFFD then stands for the one lead byte, and decoding goes on at
        // the next byte.
        bool ok = length > 0 && i + length <= bytes.size();
        for (std::size_t k = 1; ok && k < length; ++k) {
            const auto b = static_cast<std::uint8_t>(bytes[i + k]);
            ok = (b & 0xC0) == 0x80;
            c = (c << 6) | (b & 0x3F);
        }
        // Example: C0 80 decodes to 0, below the two-byte minimum 0x80, and is refused; ED A0 80
        // decodes to 0xD800, a surrogate, and is refused.
        ok = ok && c >= min && c <= 0x10FFFF && !(c >= 0xD800 && c < 0xE000);
        if (!ok) {
            out += kReplacement;
            ++i;
            continue;
        }
        AppendUtf16(out, c);
        i += length;
    }
    return out;
}

int HexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// "%" with two hex digits becomes its byte; everything else stays.
std::string PercentUnescape(std::string_view bytes) {
    std::string out;
    out.reserve(bytes.size());
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        // Both digits must exist and be hex: "%4g", or a '%' among the last two bytes, is copied
        // as it stands.
        if (bytes[i] == '%' && i + 2 < bytes.size()) {
            const int hi = HexValue(bytes[i + 1]), lo = HexValue(bytes[i + 2]);
            if (hi >= 0 && lo >= 0) {
                // Example: "%E4" gives hi 14 and lo 4, the byte 14 * 16 + 4 = 0xE4.
                out += static_cast<char>(hi * 16 + lo);
                i += 2;
                continue;
            }
        }
        out += bytes[i];
    }
    return out;
}

bool StartsWithNoCase(std::u16string_view text, std::u16string_view prefix) {
    if (text.size() < prefix.size()) return false;
    for (std::size_t i = 0; i < prefix.size(); ++i) {
        char16_t a = text[i], b = prefix[i];
        // Only the text is lowered, and only A to Z, so the prefix must be passed in lowercase.
        if (a >= u'A' && a <= u'Z') a = static_cast<char16_t>(a - u'A' + u'a');
        if (a != b) return false;
    }
    return true;
}

bool Contains(std::u16string_view text, std::u16string_view part) {
    return text.find(part) != std::u16string_view::npos;
}

constexpr std::u16string_view kQQPath = u"/qzone/redirectToAuthorize.do?params=";
constexpr std::u16string_view kWeiboPath = u"/weibo/redirectToAuthorize.do?params=";
constexpr std::u16string_view kWeixinPath = u"/weixin/redirectToAuthorize.do?params";

} // namespace

bool IsCommandAddress(std::u16string_view address) {
    // substr clamps to the length, so an address shorter than the prefix simply compares unequal.
    return address.substr(0, kAppPrefix.size()) == kAppPrefix;
}

std::u16string_view CommandName(std::u16string_view address) {
    // A longer address that ends before index 14 yields a name under 8 characters, which matches
    // none of the names below.
    if (address.size() <= kNameAt) return {};
    return address.substr(kNameAt, kNameLength);
}

PageCommandKind ParseCommand(std::u16string_view address) {
    if (!IsCommandAddress(address)) return PageCommandKind::NotACommand;
    const std::u16string_view name = CommandName(address);
    if (name == u"loadgame") return PageCommandKind::LoadGame;
    if (name == u"exitgame") return PageCommandKind::ExitGame;
    if (name == u"minimize") return PageCommandKind::Minimize;
    if (name == u"openurls") return PageCommandKind::OpenUrls;
    return PageCommandKind::Unknown;
}

LoadGameArgs ParseLoadGame(std::u16string_view address) {
    LoadGameArgs args;
    if (address.size() <= kLoginTextAt) return args;
    // The login text can hold no bar, and the game address keeps any later bars; example: "a|b|c"
    // from index 15 gives login "a" and game address "b|c". Without a bar both stay empty.
    const std::size_t bar = address.find(u'|', kLoginTextAt);
    if (bar == std::u16string_view::npos) return args;
    args.loginText = address.substr(kLoginTextAt, bar - kLoginTextAt);
    args.gameAddress = address.substr(bar + 1);
    return args;
}

bool LoadGameOpensGame(std::u16string_view address) {
    // A load-game command without a bar has an empty game address, which is not openable.
    return IsOpenableAddress(ParseLoadGame(address).gameAddress);
}

std::u16string OpenUrlsTarget(std::u16string_view address) {
    if (address.size() <= kOpenTargetFrom) return {};
    const std::size_t bar = address.find(u'|', kOpenTargetFrom);
    // The part between the name and the first bar is dropped; the target is everything after that
    // bar.
    if (bar == std::u16string_view::npos) return {};
    return std::u16string(address.substr(bar + 1));
}

bool IsOpenableAddress(std::u16string_view target) {
    for (std::u16string_view scheme : {std::u16string_view(u"http://"), std::u16string_view(u"https://")})
        if (StartsWithNoCase(target, scheme) && target.size() > scheme.size()) return true;
    return false;
}

std::optional<std::u16string> DecodeLoginText(std::u16string_view text) {
    // Without '%' the limit counts UTF-16 units; with it, UTF-8 bytes before unescaping. A length
    // equal to the limit is refused too.
    if (!Contains(text, u"%")) {
        if (text.size() >= kPlainLoginTextLimit) return std::nullopt;
        return std::u16string(text);
    }
    const std::string bytes = ToUtf8(text);
    if (bytes.size() >= kLoginTextLimit) return std::nullopt;
    std::string unescaped = PercentUnescape(bytes);
    // An escaped NUL ("%00") ends the text; everything from it on is dropped.
    if (const std::size_t nul = unescaped.find('\0'); nul != std::string::npos) unescaped.resize(nul);
    return FromUtf8(unescaped);
}

LoginName SplitLoginText(std::u16string_view text) {
    // Split at the last hyphen: "a-b-c" gives "a-b" and "c"; without a hyphen the first part is
    // empty.
    const std::size_t hyphen = text.rfind(u'-');
    if (hyphen == std::u16string_view::npos) return {{}, std::u16string(text)};
    return {std::u16string(text.substr(0, hyphen)), std::u16string(text.substr(hyphen + 1))};
}

std::u16string ShortServerName(std::u16string_view server) {
    const std::size_t mark = server.find(u'》');
    if (mark == std::u16string_view::npos) return std::u16string(server);
    // At most four characters after the first mark; substr returns fewer when fewer remain, so
    // "x》abcdef" gives "abcd".
    return std::u16string(server.substr(mark + 1, 4));
}

std::u16string RefusalMessage(std::u16string_view account, std::u16string_view server) {
    std::u16string text = u"账号 ";
    text += account;
    text += u" 已在 ";
    text += server;
    text += u" 登录，同一账号不能在一服重复登录";
    return text;
}

SignInService SignInAddressService(std::u16string_view address, std::u16string_view extLoginHost) {
    std::u16string prefix = u"http://";
    prefix += extLoginHost;
    const std::pair<std::u16string_view, SignInService> services[] = {{kQQPath, SignInService::QQ},
                                                                      {kWeiboPath, SignInService::Weibo},
                                                                      {kWeixinPath, SignInService::Weixin}};
    // The host prefix must appear with plain http, anywhere in the address; the paths are tried in
    // order and the first match wins.
    for (const auto& [path, service] : services)
        if (Contains(address, prefix + std::u16string(path))) return service;
    return SignInService::None;
}

std::u16string SignInTitle(std::u16string_view address) {
    // The host is not checked here, and any address matching neither test, including one that is
    // not a sign-in address at all, gets the last title.
    if (Contains(address, kQQPath)) return u"QQ账号安全登录";
    if (Contains(address, u"/weibo/")) return u"新浪微博账号安全登录";
    return u"微信账号安全登录";
}
