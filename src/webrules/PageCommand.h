#pragma once
// The login page's commands ("app:" addresses) and the login text that loadgame
// carries. Positions count UTF-16 code units of the address text as the page
// wrote it; every text here is UTF-16.
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

enum class PageCommandKind {
    NotACommand, // the address does not begin with "app:"
    LoadGame,
    ExitGame,
    Minimize,
    OpenUrls,
    Unknown, // an "app:" address with any other name: cancelled, nothing else
};

// The address begins with "app:" exactly (case-sensitive).
bool IsCommandAddress(std::u16string_view address);
// The command name: the eight characters at positions 6 to 13 (fewer when the
// address ends sooner). Positions 4 and 5 are not read.
std::u16string_view CommandName(std::u16string_view address);
PageCommandKind ParseCommand(std::u16string_view address);

struct LoadGameArgs {
    std::u16string loginText;   // positions 15 to the first "|" from 15 on, as written
    std::u16string gameAddress; // everything after that "|"
    bool operator==(const LoadGameArgs&) const = default;
};
// Both parts are empty when there is no "|" at or after position 15.
LoadGameArgs ParseLoadGame(std::u16string_view address);
// A loadgame command opens a game only at a web address (IsOpenableAddress): a
// local file, a data: or javascript: address, an empty one or none at all refuses
// the login before anything is handed over.
bool LoadGameOpensGame(std::u16string_view address);

// openurls: what follows the first "|" at or after position 14; empty without one.
std::u16string OpenUrlsTarget(std::u16string_view address);
// Only web addresses leave the launcher: "http://" or "https://" (scheme in any
// case) followed by something. Local files, programs and other schemes do not.
bool IsOpenableAddress(std::u16string_view target);

// The converted (UTF-8) form of a login text must stay below this many bytes.
inline constexpr std::size_t kLoginTextLimit = 256;
// A text used as it is stays within an address's 512 characters.
inline constexpr std::size_t kPlainLoginTextLimit = 512;
// A text without "%" is used as it is; nullopt when it has kPlainLoginTextLimit
// characters or more. One with "%" is taken as UTF-8 bytes, percent-unescaped (a
// "%" with two hex digits; others stay) and read back as UTF-8 (invalid bytes
// become U+FFFD; a decoded NUL ends the text). nullopt when its UTF-8 form needs
// kLoginTextLimit bytes or more. A refused text is never handed over.
std::optional<std::u16string> DecodeLoginText(std::u16string_view text);

struct LoginName {
    std::u16string server;  // before the last "-"; empty without one
    std::u16string account; // after the last "-"; the whole text without one
    bool operator==(const LoginName&) const = default;
};
LoginName SplitLoginText(std::u16string_view text);
// The server as the refusal names it: the up to four characters after the first
// "》" when there is one, else the whole name.
std::u16string ShortServerName(std::u16string_view server);
// "账号 <account> 已在 <server> 登录，同一账号不能在一服重复登录".
std::u16string RefusalMessage(std::u16string_view account, std::u16string_view server);

enum class SignInService { None, QQ, Weibo, Weixin };
// The external sign-in that the address starts: it contains "http://", the
// external-login host and one of the three sign-in paths (case-sensitive).
SignInService SignInAddressService(std::u16string_view address, std::u16string_view extLoginHost);
// The sign-in window's title: "QQ账号安全登录" when the address contains the QQ
// path, else "新浪微博账号安全登录" when it contains "/weibo/", else "微信账号安全登录".
std::u16string SignInTitle(std::u16string_view address);
