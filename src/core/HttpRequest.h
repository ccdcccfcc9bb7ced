#pragma once
// The launcher's one request: a GET of an "http://" address in the fixed form.
#include "platform/Result.h"

#include <string_view>

// The scheme is compared without regard to case; the response is not read. Done
// once the response's status line has arrived; otherwise what failed.
platform::Result<> HttpGetRequest(std::string_view address, std::string_view body);
