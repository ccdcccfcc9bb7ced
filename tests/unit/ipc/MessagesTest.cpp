// The typed messages against the wire values the launcher's processes exchange.
#include "ipc/Messages.h"

#include <gtest/gtest.h>

namespace {

using ipc::Message;

// Each case pairs what a typed message's ToMessage builds with the raw Message it must equal, so
// any change to a wire value fails under the case's name. The reads further down pick cases by
// index, so adding or reordering cases shifts which wire value they read back.
TEST(IpcMessages, EachTypeMakesItsWireValueAndReadsItBack) {
    const struct {
        const char* what;
        Message wire;
        Message expected;
    } cases[] = {
        {"a game window", ipc::GameWindowAnnounced{77, false}.ToMessage(), {UM_GAMEWND, 77, 0, {}}},
        {"the game hall", ipc::GameWindowAnnounced{78, true}.ToMessage(), {UM_GAMEWND, 78, 1, {}}},
        {"a login", ipc::LoginHandOff{"电信1区-甲"}.ToMessage(), {WM_COPYDATA, 0, 0, "电信1区-甲"}},
        {"sound off", ipc::SoundState{true}.ToMessage(), {UM_SOUNDSTATE, 1, 0, {}}},
        {"sound on", ipc::SoundState{false}.ToMessage(), {UM_SOUNDSTATE, 0, 0, {}}},
        {"a tab's login cancelled", ipc::CloseRequest{true}.ToMessage(), {WM_SYSCOMMAND, SC_CLOSE, 6182, {}}},
        {"a window closed", ipc::CloseRequest{false}.ToMessage(), {WM_SYSCOMMAND, SC_CLOSE, 0, {}}},
        {"the hot keys changed", ipc::HotKeysChanged{}.ToMessage(), {UM_HOTKEYSCHANGED, 0, 0, {}}},
        {"read the hot keys", ipc::LoadHotKeys{}.ToMessage(), {UM_LOADHOTKEYS, 0, 0, {}}},
        {"a new tab", ipc::AddAccount{true}.ToMessage(), {UM_ADDACCOUNT, 1, 0, {}}},
        {"the launcher's refresh",
         ipc::ForwardedKey{WM_KEYDOWN, 116, 0x003F0001, {}, true}.ToMessage(),
         {WM_KEYDOWN, 116, 6182, {}}},
        {"a key as pressed",
         ipc::ForwardedKey{WM_CHAR, 4, 0x00200001, {}, false}.ToMessage(),
         {WM_CHAR, 4, 0x00200001, {}}},
        {"Ctrl+Tab with its modifiers",
         ipc::ForwardedKey{WM_KEYDOWN, 9, 0x000F0001, 2, false}.ToMessage(),
         {WM_KEYDOWN, 9, 0x000F0001 | (std::int64_t{1} << 40) | (std::int64_t{2} << 32), {}}},
        {"clear the cache",
         ipc::ClearBrowserData{ipc::ClearBrowserData::What::Cache}.ToMessage(),
         {UM_CLEARBROWSERDATA, 0, 0, {}}},
        {"clear the cookies",
         ipc::ClearBrowserData{ipc::ClearBrowserData::What::Cookies}.ToMessage(),
         {UM_CLEARBROWSERDATA, 1, 0, {}}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.wire, c.expected) << c.what;

    // cases[12] is the Ctrl+Tab key, whose wire lParam holds the key's own 0x000F0001 with
    // modifiers 2 shifted to bit 32 and one more bit at 40. From must take these apart again,
    // giving the plain lParam and modifiers 2.
    const auto key = ipc::ForwardedKey::From(cases[12].wire);
    ASSERT_TRUE(key);
    EXPECT_EQ(key->lParam, 0x000F0001);
    EXPECT_EQ(key->modifiers, 2);
    EXPECT_FALSE(key->fromLauncher);
    // cases[10] was built with fromLauncher true, and its wire lParam is 6182 in place of the
    // key's own. From reads that back as a launcher key, and such a key carries no modifiers.
    const auto refresh = ipc::ForwardedKey::From(cases[10].wire);
    EXPECT_TRUE(refresh->fromLauncher);
    EXPECT_EQ(refresh->modifiers, std::nullopt);
    // A key built without modifiers goes out with its lParam untouched, so it reads back with
    // modifiers empty, not zero.
    EXPECT_EQ(ipc::ForwardedKey::From(cases[11].wire)->modifiers, std::nullopt);
    // Both close requests share the id and SC_CLOSE; only lParam, 6182 or 0, tells which one came
    // from the launcher.
    EXPECT_TRUE(ipc::CloseRequest::From(cases[5].wire)->fromLauncher);
    EXPECT_FALSE(ipc::CloseRequest::From(cases[6].wire)->fromLauncher);
    // The hall flag travels as lParam 1 and the window as wParam, as the expected values of
    // cases[0] and cases[1] show.
    EXPECT_EQ(ipc::GameWindowAnnounced::From(cases[1].wire)->wnd, 78u);
    EXPECT_TRUE(ipc::GameWindowAnnounced::From(cases[1].wire)->hall);
    EXPECT_EQ(ipc::LoginHandOff::From(cases[2].wire)->text, "电信1区-甲");
    // Each type reads only its own message: another id, or a system command other than close.
    EXPECT_FALSE(ipc::LoginHandOff::From(cases[0].wire));
    // A SoundState message has an id that no key uses, so ForwardedKey must refuse it rather than
    // read its wParam as a key.
    EXPECT_FALSE(ipc::ForwardedKey::From(cases[3].wire));
    // Same id as a close request, but wParam is not SC_CLOSE, so no CloseRequest is made from it.
    EXPECT_FALSE(ipc::CloseRequest::From({WM_SYSCOMMAND, 0xF020, 0, {}}));
    // wParam 0 means the cache and 1 the cookies; any other wParam is refused, as the check after
    // these shows.
    EXPECT_EQ(ipc::ClearBrowserData::From(cases[13].wire)->what, ipc::ClearBrowserData::What::Cache);
    EXPECT_EQ(ipc::ClearBrowserData::From(cases[14].wire)->what, ipc::ClearBrowserData::What::Cookies);
    // A request the receiver does not know clears nothing.
    EXPECT_FALSE(ipc::ClearBrowserData::From({UM_CLEARBROWSERDATA, 2, 0, {}}));
}

// Each expected index is the alternative's position in ipc::AnyMessage, so reordering that variant
// breaks these numbers. Both key ids, WM_SYSKEYDOWN and WM_CHAR, with and without modifiers, must
// land on the same alternative.
TEST(IpcMessages, DecodingGivesEachWireValueItsOwnType) {
    const struct {
        Message wire;
        std::size_t type; // the alternative of ipc::AnyMessage
    } cases[] = {
        {ipc::GameWindowAnnounced{77, true}.ToMessage(), 0},
        {ipc::LoginHandOff{"电信1区-甲"}.ToMessage(), 1},
        {ipc::SoundState{true}.ToMessage(), 2},
        {ipc::ForwardedKey{WM_SYSKEYDOWN, 121, 0x00440001, 1, false}.ToMessage(), 3},
        {ipc::ForwardedKey{WM_CHAR, 4, 0x00200001, {}, false}.ToMessage(), 3},
        {ipc::CloseRequest{true}.ToMessage(), 4},
        {ipc::HotKeysChanged{}.ToMessage(), 5},
        {ipc::LoadHotKeys{}.ToMessage(), 6},
        {ipc::AddAccount{false}.ToMessage(), 7},
        {ipc::ClearBrowserData{ipc::ClearBrowserData::What::Cookies}.ToMessage(), 8},
    };
    // The id is streamed with each failure, because one wire value decoding wrongly would
    // otherwise show only as an index mismatch.
    for (const auto& c : cases) {
        const auto decoded = ipc::Decode(c.wire);
        ASSERT_TRUE(decoded) << c.wire.id;
        EXPECT_EQ(decoded->index(), c.type) << c.wire.id;
    }
    // Decode must also carry the fields, not only pick the type: cases[8] was sent with newTab
    // false, which travels as wParam 0.
    const auto add = ipc::Decode(cases[8].wire);
    EXPECT_FALSE(std::get<ipc::AddAccount>(*add).newTab);
    // What no type reads decodes to nothing.
    for (const Message& m : {Message{WM_SYSCOMMAND, 0xF020, 0, {}}, Message{WM_USER + 99, 0, 0, {}},
                             Message{UM_CLEARBROWSERDATA, 2, 0, {}}})
        EXPECT_FALSE(ipc::Decode(m)) << m.id;
}

} // namespace
