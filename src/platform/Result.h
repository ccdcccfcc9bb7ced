#pragma once
// What a call that can fail gives back: its value, or an error that says what failed.
#include <cerrno>
#include <expected>
#include <string>
#include <string_view>

namespace platform {

// What failed, in words for a log line: the step, what it worked on and the
// reason, for example "rename /a/.b.tmp to /a/b: Permission denied".
struct Error {
    std::string what;
};

template <class T = void>
using Result = std::expected<T, Error>;

// A failure described by what.
std::unexpected<Error> Fail(std::string what);
// A failure of a system call: what, then the text of err (errno by default).
std::unexpected<Error> FailErrno(std::string_view what, int err = errno);

} // namespace platform
