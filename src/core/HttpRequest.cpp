#include "core/HttpRequest.h"

#include "core/Address.h"
#include "platform/HttpClient.h"
#include "platform/TextUtil.h"

platform::Result<> HttpGetRequest(std::string_view address, std::string_view body) {
    if (address.size() < 7 || !platform::EqualsNoCase(address.substr(0, 7), "http://"))
        return platform::Fail("request: not an http:// address: " + std::string(address));
    auto sent = platform::HttpGet(SplitAddress(address.substr(7)), body, nullptr);
    if (!sent) return std::unexpected(sent.error());
    return {};
}
