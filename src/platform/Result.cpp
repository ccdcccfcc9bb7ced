/*
 * Builds the Error values that failing calls return; FailErrno adds strerror's text for the error
 * number after ": ".
 */
#include "platform/Result.h"

#include <cstring>

namespace platform {

std::unexpected<Error> Fail(std::string what) {
    return std::unexpected(Error{std::move(what)});
}

std::unexpected<Error> FailErrno(std::string_view what, int err) {
    std::string text(what);
    text += ": ";
    text += std::strerror(err);
    return std::unexpected(Error{std::move(text)});
}

} // namespace platform
