#include "core/HttpRequest.h"

#include "core/Address.h"
#include "platform/HttpClient.h"
#include "platform/TextUtil.h"

namespace {
thread_local int t_lastError = 0;
} // namespace

bool HttpGetRequest(std::string_view address, std::string_view body) {
    if (address.size() < 7 || !platform::EqualsNoCase(address.substr(0, 7), "http://")) return false;
    platform::HttpResult r = platform::HttpGet(SplitAddress(address.substr(7)), body, nullptr);
    t_lastError = r.sent ? 0 : r.error;
    return r.sent;
}

int LastRequestError() {
    return t_lastError;
}
