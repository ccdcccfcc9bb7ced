#pragma once
// The one codec of the link: a frame to bytes and back.
//
// On the wire a frame is a 4-byte little-endian body length followed by the body:
//   kind (1 byte), sequence number (4 bytes), then
//   post and send: id (4), wParam (8), lParam (8), text length (4), the UTF-8 text;
//   answer: the result (8).
// All numbers are little-endian. The body's length must match its layout exactly.
#include "ipc/Message.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace ipc {

// The largest body a frame may have; a longer one is refused before it is read.
inline constexpr std::size_t kMaxFrame = 64 * 1024;
inline constexpr std::size_t kFrameHeader = 4;

enum class FrameKind : std::uint8_t {
    Post = 1,   // a message without answer
    Send = 2,   // a message that waits for its answer
    Answer = 3, // the handler's result of a send, with the send's sequence number
};

struct Frame {
    FrameKind kind = FrameKind::Post;
    std::uint32_t seq = 0;
    Message message;         // post and send
    std::int64_t answer = 0; // answer
    bool operator==(const Frame&) const = default;
};

enum class DecodeError {
    None,
    Truncated,   // fewer bytes than the frame needs (on a stream: wait for more)
    TooLarge,    // the length exceeds kMaxFrame
    UnknownKind, // the kind byte is none of FrameKind
    Malformed,   // the body is shorter or longer than its kind's layout
    BadText,     // the text's length does not fit the body, or the text is not UTF-8
};

struct DecodeResult {
    DecodeError error = DecodeError::None;
    Frame frame;              // valid when error is None
    std::size_t consumed = 0; // bytes of the frame (header included) when error is None
};

// The frame's bytes; nullopt when the text is not UTF-8 or the body would exceed kMaxFrame.
std::optional<std::string> EncodeFrame(const Frame& frame);
// Decodes the frame at the start of bytes. The length field is checked against
// kMaxFrame before anything else is read, so a hostile length costs nothing.
DecodeResult DecodeFrame(std::string_view bytes);
const char* DecodeErrorText(DecodeError error);
// Strict UTF-8: no overlong forms, no surrogates, nothing above U+10FFFF.
bool IsUtf8(std::string_view text);

} // namespace ipc
