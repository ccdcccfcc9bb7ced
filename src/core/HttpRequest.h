#pragma once
// The launcher's one request: a GET of an "http://" address in the fixed form.
#include <string_view>

// The scheme is compared without regard to case; the response is not read. True
// when the request was sent. Sets LastRequestError().
bool HttpGetRequest(std::string_view address, std::string_view body);
// The error of this thread's last failed connect or send, or 0.
int LastRequestError();
