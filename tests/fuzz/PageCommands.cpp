// The "app:" addresses and sign-in addresses a page navigates to, as UTF-16 text
// (two bytes a unit, lone surrogates included): every reading of a command, the
// login text's decoding and splitting, and the sign-in rules.
#include "webrules/PageCommand.h"

#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::u16string address(size / 2, u'\0');
    for (std::size_t i = 0; i < address.size(); ++i)
        address[i] = static_cast<char16_t>(data[2 * i] | (data[2 * i + 1] << 8));
    (void)IsCommandAddress(address);
    (void)CommandName(address);
    (void)ParseCommand(address);
    const LoadGameArgs args = ParseLoadGame(address);
    (void)LoadGameOpensGame(address);
    (void)IsOpenableAddress(args.gameAddress);
    (void)IsOpenableAddress(OpenUrlsTarget(address));
    if (const auto text = DecodeLoginText(args.loginText)) {
        const LoginName name = SplitLoginText(*text);
        const std::u16string server = ShortServerName(name.server);
        if (server.size() > name.server.size()) std::abort();
        (void)RefusalMessage(name.account, server);
    }
    (void)SignInAddressService(address, u"passport.6182orvane.com");
    (void)SignInTitle(address);
    return 0;
}
