/*
 * Tests the byte framing of messages passed between launcher processes: helpers build Post, Send
 * and Answer frames, Encoded turns them into bytes and DecodeFrame reads them back. Each frame is
 * a little-endian 32-bit body length followed by the body. The body holds a kind byte, a sequence
 * number, and either a message (id, two 64-bit words, length-prefixed UTF-8 text) or a 64-bit
 * answer. The tests cover round trips alone and back to back, the fixed byte layout, the size
 * limit and each decode error.
 */
#include "ipc/Frame.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>
#include <vector>

namespace {

using ipc::DecodeError;
using ipc::DecodeFrame;
using ipc::EncodeFrame;
using ipc::Frame;
using ipc::FrameKind;

Frame MessageFrame(FrameKind kind, std::uint32_t seq, std::uint32_t id, std::uint64_t w, std::int64_t l,
                   std::string text = {}) {
    // Fills only the kind, the sequence number and the message, leaving the answer at Frame's
    // default.
    Frame f;
    f.kind = kind;
    f.seq = seq;
    f.message = {id, w, l, std::move(text)};
    return f;
}

Frame AnswerFrame(std::uint32_t seq, std::int64_t answer) {
    // Fills only the kind, the sequence number and the answer, leaving the message at its default.
    Frame f;
    f.kind = FrameKind::Answer;
    f.seq = seq;
    f.answer = answer;
    return f;
}

std::string Encoded(const Frame& f) {
    // A failed encoding is reported as a test failure and yields an empty string, so the test goes
    // on instead of throwing.
    auto bytes = EncodeFrame(f);
    EXPECT_TRUE(bytes.has_value());
    return bytes.value_or(std::string());
}

// Overwrites bytes of a frame at a position.
std::string Patched(std::string s, std::size_t at, std::string_view bytes) {
    s.replace(at, bytes.size(), bytes);
    return s;
}

std::string Le32(std::uint32_t v) {
    // Low byte first: Le32(29) gives the bytes 29, 0, 0, 0.
    return {static_cast<char>(v), static_cast<char>(v >> 8), static_cast<char>(v >> 16),
            static_cast<char>(v >> 24)};
}

TEST(IpcFrame, EveryMessageOfTheLauncherSurvivesTheRoundTrip) {
    const std::int64_t kMin = std::numeric_limits<std::int64_t>::min();
    // Covers the extreme value of each numeric field, empty and multi-byte text, and answers of
    // both signs.
    const std::vector<Frame> frames = {
        MessageFrame(FrameKind::Post, 0, UM_SOUNDSTATE, 1, 0),
        MessageFrame(FrameKind::Post, 0, UM_GAMEWND, 0x3e00007, 1),
        MessageFrame(FrameKind::Post, 0, WM_SYSCOMMAND, SC_CLOSE, 6182),
        MessageFrame(FrameKind::Post, 0, WM_KEYDOWN, 0x74, 6182),
        MessageFrame(FrameKind::Post, 0, WM_CHAR, 4, 0x00200001),
        MessageFrame(FrameKind::Send, 7, WM_COPYDATA, 0, 0, "电信一区-玩家甲"),
        MessageFrame(FrameKind::Send, 8, WM_COPYDATA, 0, 0, ""),
        MessageFrame(FrameKind::Post, 0xFFFFFFFF, 0xFFFFFFFF, std::numeric_limits<std::uint64_t>::max(),
                     kMin),
        MessageFrame(FrameKind::Post, 1, WM_USER, 0, -1),
        AnswerFrame(7, 1),
        AnswerFrame(8, -1),
        AnswerFrame(9, std::numeric_limits<std::int64_t>::max()),
        AnswerFrame(10, kMin),
    };
    std::string stream;
    for (const Frame& f : frames) {
        std::string bytes = Encoded(f);
        // Each frame alone must decode to an equal frame and consume exactly its own bytes.
        auto r = DecodeFrame(bytes);
        ASSERT_EQ(r.error, DecodeError::None) << f.message.id;
        EXPECT_EQ(r.frame, f);
        EXPECT_EQ(r.consumed, bytes.size());
        stream += bytes;
    }
    // Back to back on one stream, each frame ends exactly where the next begins.
    std::string_view rest = stream;
    for (const Frame& f : frames) {
        auto r = DecodeFrame(rest);
        ASSERT_EQ(r.error, DecodeError::None);
        EXPECT_EQ(r.frame, f);
        // Dropping exactly the consumed bytes must land on the next frame's length prefix.
        rest.remove_prefix(r.consumed);
    }
    EXPECT_TRUE(rest.empty());
}

TEST(IpcFrame, WireFormatIsLittleEndianWithALengthPrefix) {
    // Processes of two program versions meet after an update: the layout is fixed.
    std::string expected = Le32(29) + "\x01" + Le32(3) + Le32(UM_SOUNDSTATE) +
                           std::string("\x01\0\0\0\0\0\0\0", 8) +
                           std::string("\xfe\xff\xff\xff\xff\xff\xff\xff", 8) + Le32(0);
    // A Post of sequence 3 has a 29-byte body: kind 1, the sequence, the id, w as 1, l as -2 in
    // two's complement, and a zero text length.
    EXPECT_EQ(Encoded(MessageFrame(FrameKind::Post, 3, UM_SOUNDSTATE, 1, -2)), expected);
    // Text follows the 29 fixed bytes. "甲" is three UTF-8 bytes, so its length field is 3.
    EXPECT_EQ(Encoded(MessageFrame(FrameKind::Send, 1, WM_COPYDATA, 0, 0, "甲")).substr(29), Le32(3) + "甲");
    // An answer body is 13 bytes: kind 3, the sequence number and the 64-bit answer.
    EXPECT_EQ(Encoded(AnswerFrame(5, 1)), Le32(13) + "\x03" + Le32(5) + std::string("\x01\0\0\0\0\0\0\0", 8));
}

TEST(IpcFrame, TextUpToTheLimitIsFramedAndNotBeyond) {
    // The 29 fixed body bytes plus this much text fill the body to kMaxFrame exactly, so the
    // encoded frame is the header plus kMaxFrame.
    const std::size_t most = ipc::kMaxFrame - 29;
    std::string bytes = Encoded(MessageFrame(FrameKind::Send, 1, WM_COPYDATA, 0, 0, std::string(most, 'a')));
    EXPECT_EQ(bytes.size(), ipc::kFrameHeader + ipc::kMaxFrame);
    EXPECT_EQ(DecodeFrame(bytes).error, DecodeError::None);
    EXPECT_FALSE(
        EncodeFrame(MessageFrame(FrameKind::Send, 1, WM_COPYDATA, 0, 0, std::string(most + 1, 'a'))));
    // A lone 0xff byte of text is refused at encoding too, just as decoding refuses it as BadText.
    EXPECT_FALSE(EncodeFrame(MessageFrame(FrameKind::Post, 1, WM_COPYDATA, 0, 0, "\xff")));
}

TEST(IpcFrame, DecodingReportsWhatIsWrong) {
    const std::string copydata = Encoded(MessageFrame(FrameKind::Send, 2, WM_COPYDATA, 0, 0, "一区-甲"));
    const std::string post = Encoded(MessageFrame(FrameKind::Post, 0, UM_SOUNDSTATE, 1, 0));
    const std::string answer = Encoded(AnswerFrame(2, 1));
    // Keeps the post's kind, sequence, id and both words (bytes 4 to 28) and writes new length
    // fields around the text. For example, withText("a\xff") has a body of 31 bytes.
    auto withText = [&](std::string_view text) { // a valid frame whose text bytes are replaced
        return Le32(static_cast<std::uint32_t>(29 + text.size())) + post.substr(4, 25) +
               Le32(static_cast<std::uint32_t>(text.size())) + std::string(text);
    };
    struct Case {
        const char* what;
        std::string bytes;
        DecodeError error;
    };
    // The length is judged before the body: a length up to kMaxFrame without its body only asks
    // for more bytes, while anything larger is TooLarge at once. A body must hold every field of
    // its kind and no more, or it is Malformed. Its text length must match the rest of the body,
    // and the text must be valid UTF-8, or it is BadText.
    const std::vector<Case> cases = {
        {"nothing", "", DecodeError::Truncated},
        {"part of the length", copydata.substr(0, 3), DecodeError::Truncated},
        {"length without body", copydata.substr(0, 4), DecodeError::Truncated},
        {"body cut in the text", copydata.substr(0, copydata.size() - 1), DecodeError::Truncated},
        {"largest length, body still coming", Le32(ipc::kMaxFrame), DecodeError::Truncated},
        {"length over the limit", Le32(ipc::kMaxFrame + 1), DecodeError::TooLarge},
        {"length of 4 GiB", "\xff\xff\xff\xff", DecodeError::TooLarge},
        {"empty body", Le32(0), DecodeError::Malformed},
        {"kind 0", Patched(post, 4, std::string(1, '\0')), DecodeError::UnknownKind},
        {"kind 9", Patched(post, 4, "\x09"), DecodeError::UnknownKind},
        {"post without its fields", Le32(9) + post.substr(4, 9), DecodeError::Malformed},
        {"answer with a byte too many", Le32(14) + answer.substr(4) + "x", DecodeError::Malformed},
        {"text longer than the body", Patched(copydata, 29, Le32(100)), DecodeError::BadText},
        {"text shorter than the body", Patched(copydata, 29, Le32(1)), DecodeError::BadText},
        {"text of a huge length", Patched(copydata, 29, "\xff\xff\xff\xff"), DecodeError::BadText},
        {"invalid byte", withText("a\xff"), DecodeError::BadText},
        {"lone continuation", withText("\x80"), DecodeError::BadText},
        {"overlong slash", withText("\xc0\xaf"), DecodeError::BadText},
        {"surrogate", withText("\xed\xa0\x80"), DecodeError::BadText},
        {"above U+10FFFF", withText("\xf4\x90\x80\x80"), DecodeError::BadText},
        {"character cut short", withText("\xe4\xb8"), DecodeError::BadText},
    };
    for (const Case& c : cases)
        EXPECT_EQ(DecodeFrame(c.bytes).error, c.error) << c.what;
    // Every cut of a valid frame only asks for more bytes.
    for (std::size_t n = 0; n < copydata.size(); ++n)
        EXPECT_EQ(DecodeFrame(std::string_view(copydata).substr(0, n)).error, DecodeError::Truncated) << n;
    // A complete four-byte sequence is accepted and kept byte for byte.
    EXPECT_EQ(DecodeFrame(withText("\xf0\x9f\x8e\xae")).frame.message.text, "\xf0\x9f\x8e\xae");
}

} // namespace
