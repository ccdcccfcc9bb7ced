// The login page's commands read from the address text, and the login text.
#include "webrules/PageCommand.h"
#include "webrules/AddressText.h"
#include "webrules/OpenUrlsThrottle.h"
#include "webrules/PageDialogLimit.h"
#include "webrules/PictureRegion.h"

#include <QUrl>
#include <chrono>
#include <gtest/gtest.h>
#include <vector>

namespace {

std::u16string U(const char* utf8) {
    return QString::fromUtf8(utf8).toStdU16String();
}

TEST(PageCommand, NameIsReadAtPositionsSixToThirteenExactly) {
    struct Case {
        const char* address;
        PageCommandKind kind;
    } cases[] = {
        {"app://loadgame/x|y", PageCommandKind::LoadGame},
        {"app:??exitgame", PageCommandKind::ExitGame}, // positions 4 and 5 are not read
        {"app://minimize/anything", PageCommandKind::Minimize},
        {"app://openurls", PageCommandKind::OpenUrls},
        {"app://LoadGame/x|y", PageCommandKind::Unknown}, // names are case-sensitive
        {"app://exitgam", PageCommandKind::Unknown},      // too short
        {"app:/loadgame/x|y", PageCommandKind::Unknown},  // the name moved by one
        {"app:", PageCommandKind::Unknown},
        {"APP://exitgame", PageCommandKind::NotACommand}, // "app:" is case-sensitive
        {"http://host/app://exitgame", PageCommandKind::NotACommand},
        {"javascript:void(0)", PageCommandKind::NotACommand},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ParseCommand(U(c.address)), c.kind) << c.address;
}

TEST(PageCommand, LoadGameTakesTheTextFromFifteenToTheFirstBar) {
    struct Case {
        const char* address;
        const char* loginText;
        const char* gameAddress;
    } cases[] = {
        {"app://loadgame/电信1区-玩家|http://g/p?a=1|2", "电信1区-玩家", "http://g/p?a=1|2"},
        {"app://loadgame/|http://g/", "", "http://g/"},
        {"app://loadgame/-|", "-", ""},
        {"app://loadgame|x|http://g/", "x", "http://g/"}, // the search starts at position 15
        {"app://loadgame|xy", "", ""},                    // the only bar lies before it
        {"app://loadgame/server-user", "", ""},           // no bar: both empty
        {"app://loadgame/", "", ""},                      // 15 characters
        {"app://loadgameXab|c", "ab", "c"},               // position 14 is not read
    };
    for (const auto& c : cases) {
        LoadGameArgs args = ParseLoadGame(U(c.address));
        EXPECT_EQ(args.loginText, U(c.loginText)) << c.address;
        EXPECT_EQ(args.gameAddress, U(c.gameAddress)) << c.address;
    }
}

TEST(PageCommand, LoginTextIsPercentDecodedAsUtf8WithinTheLimit) {
    struct Case {
        const char* text;
        std::optional<const char*> decoded;
    } cases[] = {
        {"%E7%94%B5%E4%BF%A11%E5%8C%BA-%E7%8E%A9%E5%AE%B6", "电信1区-玩家"},
        {"电信1区-玩家", "电信1区-玩家"}, // no "%": unchanged
        {"电信%201区", "电信 1区"},       // raw characters and escapes together
        {"a%2Db-c", "a-b-c"},             // an escaped hyphen becomes one
        {"100%", "100%"},                 // a "%" without two hex digits stays
        {"%zz%4", "%zz%4"},
        {"%e7%94%b5", "电"}, // hex in either case
        {"a%FFb", "a\xEF\xBF\xBD"
                  "b"},    // not UTF-8: U+FFFD
        {"ab%00cd", "ab"}, // a decoded NUL ends the text
        {"", ""},
    };
    for (const auto& c : cases) {
        auto decoded = DecodeLoginText(U(c.text));
        ASSERT_TRUE(decoded.has_value()) << c.text;
        EXPECT_EQ(*decoded, U(*c.decoded)) << c.text;
    }

    // The converted text must stay under 256 bytes: 255 pass, 256 are refused.
    std::u16string fits = u"%41";
    fits.append(252, u'x');
    EXPECT_EQ(DecodeLoginText(fits)->size(), 253u);
    EXPECT_FALSE(DecodeLoginText(fits + u"x").has_value());
    // Counted in UTF-8 bytes: 85 raw Chinese characters with one escape are 258.
    std::u16string wide(85, u'电');
    EXPECT_FALSE(DecodeLoginText(wide + u"%20").has_value());
    // A text without "%" is not converted; it keeps within an address's 512 characters.
    EXPECT_EQ(DecodeLoginText(std::u16string(511, u'x'))->size(), 511u);
    EXPECT_FALSE(DecodeLoginText(std::u16string(512, u'x')).has_value());
    EXPECT_FALSE(DecodeLoginText(std::u16string(100000, u'x')).has_value());
}

TEST(PageCommand, ServerIsBeforeTheLastHyphenAccountAfterIt) {
    struct Case {
        const char* text;
        const char* server;
        const char* account;
    } cases[] = {
        {"电信1区-玩家", "电信1区", "玩家"},
        {"a-b-c", "a-b", "c"}, // two hyphens: the second splits
        {"玩家", "", "玩家"},  // no hyphen: the whole text is the account
        {"-", "", ""},
        {"server-", "server", ""},
        {"", "", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(SplitLoginText(U(c.text)), (LoginName{U(c.server), U(c.account)})) << c.text;
}

TEST(PageCommand, RefusalNamesAccountThenServerShortenedAfterTheMark) {
    struct Case {
        const char* server;
        const char* shortName;
    } cases[] = {
        {"电信1区", "电信1区"}, {"双线》一区二区三区", "一区二区"}, // four characters after the first "》"
        {"网通》二区", "二区"}, {"a》b》cdef", "b》cd"},
        {"末尾》", ""},         {"", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ShortServerName(U(c.server)), U(c.shortName)) << c.server;
    EXPECT_EQ(RefusalMessage(u"玩家", u"一区二区"),
              U("账号 玩家 已在 一区二区 登录，同一账号不能在一服重复登录"));
}

TEST(PageCommand, LoadGameOpensAGameOnlyAtAWebAddress) {
    struct Case {
        const char* address;
        bool opens;
    } cases[] = {
        {"app://loadgame/电信1区-玩家|http://g/game.htm?server=1|2", true},
        {"app://loadgame/a-b|HTTPS://g/", true},
        {"app://loadgame/a-b|file:///etc/passwd", false},
        {"app://loadgame/a-b|file:///", false},
        {"app://loadgame/a-b|data:text/html,<script>alert(1)</script>", false},
        {"app://loadgame/a-b|javascript:alert(1)", false},
        {"app://loadgame/a-b|about:blank", false},
        {"app://loadgame/a-b| http://g/", false},
        {"app://loadgame/a-b|http://", false},
        {"app://loadgame/a-b|", false},               // an empty address
        {"app://loadgame/a-b-http://g/", false},      // no bar: no address at all
        {"app://loadgame|http://g/|http://g/", true}, // the bar before position 15 is not read
    };
    for (const auto& c : cases)
        EXPECT_EQ(LoadGameOpensGame(U(c.address)), c.opens) << c.address;
}

TEST(PageCommand, OpenUrlsOpensOnlyWebAddresses) {
    struct Case {
        const char* address;
        const char* target;
        bool opened;
    } cases[] = {
        {"app://openurls/|http://www.6182.com/news", "http://www.6182.com/news", true},
        {"app://openurls|https://x/", "https://x/", true}, // the bar may lie at position 14
        {"app://openurls/a|b|HTTPS://x/", "b|HTTPS://x/", false},
        {"app://openurls/|HTTP://x/", "HTTP://x/", true},
        {"app://openurls/http://x/", "", false}, // no bar: nothing to open
        {"app://openurls/|file:///etc/passwd", "file:///etc/passwd", false},
        {"app://openurls/|javascript:alert(1)", "javascript:alert(1)", false},
        {"app://openurls/|/usr/bin/xterm", "/usr/bin/xterm", false},
        {"app://openurls/|http://", "http://", false},
        {"app://openurls/|httpx://x/", "httpx://x/", false},
    };
    for (const auto& c : cases) {
        std::u16string target = OpenUrlsTarget(U(c.address));
        EXPECT_EQ(target, U(c.target)) << c.address;
        EXPECT_EQ(IsOpenableAddress(target), c.opened) << c.address;
    }
}

TEST(PageCommand, SignInAddressesAndTheirTitles) {
    const std::u16string host = u"ext.6182.com";
    struct Case {
        const char* address;
        SignInService service;
        const char* title;
    } cases[] = {
        {"http://ext.6182.com/qzone/redirectToAuthorize.do?params=1", SignInService::QQ, "QQ账号安全登录"},
        {"http://ext.6182.com/weibo/redirectToAuthorize.do?params=1", SignInService::Weibo,
         "新浪微博账号安全登录"},
        {"http://ext.6182.com/weixin/redirectToAuthorize.do?params", SignInService::Weixin,
         "微信账号安全登录"},
        // Merely containing "/weibo/" is enough for the Weibo title.
        {"http://ext.6182.com/weixin/redirectToAuthorize.do?params&r=/weibo/", SignInService::Weixin,
         "新浪微博账号安全登录"},
        {"http://other.com/qzone/redirectToAuthorize.do?params=1", SignInService::None, "QQ账号安全登录"},
        {"https://ext.6182.com/qzone/redirectToAuthorize.do?params=1", SignInService::None, "QQ账号安全登录"},
        {"http://ext.6182.com/QZONE/redirectToAuthorize.do?params=1", SignInService::None,
         "微信账号安全登录"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(SignInAddressService(U(c.address), host), c.service) << c.address;
        EXPECT_EQ(SignInTitle(U(c.address)), U(c.title)) << c.address;
    }
}

// Requests of one page, in milliseconds of a steady clock, and which of them open.
TEST(OpenUrlsThrottle, OneAddressASecondTheRestDropped) {
    struct Case {
        const char* what;
        std::vector<int> at;
        std::vector<bool> opens;
    } cases[] = {
        {"a burst opens its first", {0, 1, 50, 999}, {true, false, false, false}},
        {"a second later the next opens", {0, 999, 1000, 1999, 2000}, {true, false, true, false, true}},
        {"dropped requests do not push the next one away", {0, 600, 900, 1000}, {true, false, false, true}},
        {"calm requests all open", {5000, 7000, 8000}, {true, true, true}},
        {"twenty a second for three seconds", {}, {}},
    };
    for (auto c : cases) {
        if (c.at.empty()) { // 20 requests a second for 3 s open 3 addresses
            for (int ms = 0; ms < 3000; ms += 50) {
                c.at.push_back(ms);
                c.opens.push_back(ms % 1000 == 0);
            }
        }
        OpenUrlsThrottle throttle;
        for (std::size_t i = 0; i < c.at.size(); ++i)
            EXPECT_EQ(throttle.Allow(std::chrono::milliseconds(c.at[i])), c.opens[i])
                << c.what << ", request at " << c.at[i] << " ms";
    }
}

// Boxes one page asks for, in milliseconds of a steady clock (a negative time: the
// page loads anew), and which of them are shown.
TEST(PageDialogLimit, ThreeBoxesInTenSecondsSilenceThePage) {
    struct Case {
        const char* what;
        std::vector<int> at;
        std::vector<bool> shown;
    } cases[] = {
        {"three in a row, then no more",
         {0, 100, 200, 300, 20000, 90000},
         {true, true, true, false, false, false}},
        {"three spread over ten seconds or more",
         {0, 5000, 10000, 15000, 20000},
         {true, true, true, true, true}},
        {"the fourth within ten seconds of the first two", {0, 4000, 9000, 9999}, {true, true, true, false}},
        {"the fourth ten seconds after the first", {0, 4000, 9000, 10000}, {true, true, true, true}},
        {"a new load starts the count again",
         {0, 1, 2, 3, -1, 4, 5, 6, 7},
         {true, true, true, false, true, true, true, true, false}},
    };
    for (const auto& c : cases) {
        PageDialogLimit limit;
        for (std::size_t i = 0; i < c.at.size(); ++i) {
            if (c.at[i] < 0) {
                limit.Reset();
                EXPECT_FALSE(limit.Silenced()) << c.what;
                continue;
            }
            EXPECT_EQ(limit.Allow(std::chrono::milliseconds(c.at[i])), c.shown[i])
                << c.what << ", box " << i << " at " << c.at[i] << " ms";
        }
    }
}

// The engine hands addresses over as QUrl: the text keeps "|" as the page wrote
// it, so the positions above can be read from it.
TEST(PageCommand, AddressTextKeepsBarsAndEncodesOtherCharacters) {
    struct Case {
        const char* url;
        const char* text;
    } cases[] = {
        {"app://loadgame/%E7%94%B5-x|http://h:81/p?q=1|2#f",
         "app://loadgame/%E7%94%B5-x|http://h:81/p?q=1|2#f"},
        {"app://loadgame/电-x|http://h/", "app://loadgame/%E7%94%B5-x|http://h/"},
        {"app://exitgame", "app://exitgame"},
        {"app:xxloadgame?a|b", "app:xxloadgame?a|b"},
        {"app://openurls/|file:///etc/passwd", "app://openurls/|file:///etc/passwd"},
        {"http://127.0.0.1:8080/qzone/redirectToAuthorize.do?params=a%3Db",
         "http://127.0.0.1:8080/qzone/redirectToAuthorize.do?params=a%3Db"},
        // Escapes stay as written: a game address keeps its "#" and "?" inside values.
        {"app://loadgame/a%20b-c%23d|http://h/g?x=%23y%3Fz&s=a%20b",
         "app://loadgame/a%20b-c%23d|http://h/g?x=%23y%3Fz&s=a%20b"},
        {"app://loadgame/x%25y|http://h/", "app://loadgame/x%25y|http://h/"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(AddressText(QUrl(QString::fromUtf8(c.url))), QString::fromUtf8(c.text)) << c.url;
}

TEST(PictureRegion, KeyAndAlphaLeaveTheRightPixels) {
    QImage picture(6, 4, QImage::Format_ARGB32);
    picture.fill(0xFFFF00FF);
    picture.setPixel(1, 0, 0xFF000000);
    picture.setPixel(2, 0, 0x80FF00FF); // magenta whatever its alpha
    for (int y = 1; y < 3; ++y)
        for (int x = 2; x < 5; ++x)
            picture.setPixel(x, y, 0x40102030);
    QRegion keyed = NonKeyRegion(picture, 0xFFFF00FF);
    EXPECT_EQ(keyed, QRegion(1, 0, 1, 1) + QRegion(2, 1, 3, 2));
    QRegion opaque = OpaqueRegion(picture, 0x80);
    EXPECT_EQ(opaque, QRegion(0, 0, 6, 1) + QRegion(0, 1, 2, 2) + QRegion(5, 1, 1, 2) + QRegion(0, 3, 6, 1));
    EXPECT_TRUE(NonKeyRegion(QImage(), 0xFFFF00FF).isEmpty());
}

} // namespace
