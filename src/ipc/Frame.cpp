/*
 * Turns a Frame into a length-prefixed, little-endian byte string and back. Put and Get move
 * fixed-width integers one byte at a time, low byte first, so the layout does not depend on the
 * host. EncodeFrame refuses text that is not UTF-8 or would push the body past kMaxFrame.
 * DecodeFrame checks the length field, then the exact layout of the kind it names. Both directions
 * use the same IsUtf8, so a frame one side writes is never refused for its text by the other.
 */
#include "ipc/Frame.h"

namespace ipc {
namespace {

// Body sizes: kind and sequence number, then the fixed fields of each kind.
constexpr std::size_t kPrefix = 1 + 4;
// A message body has 1 + 4 + 4 + 8 + 8 + 4 = 29 fixed bytes before its text; an answer body is 1 +
// 4 + 8 = 13 bytes.
constexpr std::size_t kMessageFixed = kPrefix + 4 + 8 + 8 + 4;
constexpr std::size_t kAnswerSize = kPrefix + 8;

// A negative value converts modulo 2^64, so its low sizeof(T) bytes are its two's-complement form;
// an int64 of -1 writes eight 0xFF bytes.
template <typename T> void Put(std::string& out, T value) {
    auto v = static_cast<std::uint64_t>(value);
    for (std::size_t i = 0; i < sizeof(T); ++i)
        out.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
}

// No bounds check: the caller must make sure at + sizeof(T) fits in bytes. Each byte goes through
// unsigned char first, so a byte of 0x80 or more does not sign-extend into the higher bits.
template <typename T> T Get(std::string_view bytes, std::size_t at) {
    std::uint64_t v = 0;
    for (std::size_t i = 0; i < sizeof(T); ++i)
        v |= static_cast<std::uint64_t>(static_cast<unsigned char>(bytes[at + i])) << (8 * i);
    return static_cast<T>(v);
}

DecodeResult Fail(DecodeError e) {
    DecodeResult r;
    r.error = e;
    return r;
}

} // namespace

bool IsUtf8(std::string_view text) {
    std::size_t i = 0;
    while (i < text.size()) {
        auto c = static_cast<unsigned char>(text[i]);
        std::size_t n;
        std::uint32_t cp;
        if (c < 0x80) {
            ++i;
            continue;
        } else if (c >= 0xC2 && c <= 0xDF) {
            n = 1, cp = c & 0x1F;
        } else if (c >= 0xE0 && c <= 0xEF) {
            n = 2, cp = c & 0x0F;
        } else if (c >= 0xF0 && c <= 0xF4) {
            n = 3, cp = c & 0x07;
        } else {
            return false;
        }
        // The lead byte needs n continuation bytes after it, so more than n bytes must remain. A
        // two-byte lead as the last byte leaves 1 byte, which is not more than n = 1, and is
        // refused.
        if (text.size() - i <= n) return false;
        for (std::size_t k = 1; k <= n; ++k) {
            auto cc = static_cast<unsigned char>(text[i + k]);
            if ((cc & 0xC0) != 0x80) return false;
            cp = (cp << 6) | (cc & 0x3F);
        }
        // This catches the overlong forms the lead-byte ranges cannot exclude alone (E0 80 80
        // gives 0), surrogates, and values past the last code point (F4 90 80 80 gives 0x110000).
        if ((n == 2 && cp < 0x800) || (n == 3 && cp < 0x10000) || cp > 0x10FFFF ||
            (cp >= 0xD800 && cp <= 0xDFFF))
            return false;
        i += n + 1;
    }
    return true;
}

std::optional<std::string> EncodeFrame(const Frame& frame) {
    bool hasMessage = frame.kind == FrameKind::Post || frame.kind == FrameKind::Send;
    if (!hasMessage && frame.kind != FrameKind::Answer) return std::nullopt;
    const std::string& text = frame.message.text;
    // The text may take at most 65536 - 29 = 65507 bytes.
    if (hasMessage && (text.size() > kMaxFrame - kMessageFixed || !IsUtf8(text))) return std::nullopt;
    std::size_t body = hasMessage ? kMessageFixed + text.size() : kAnswerSize;
    std::string out;
    out.reserve(kFrameHeader + body);
    // The body length always fits the 32-bit field, since it is never more than kMaxFrame.
    Put(out, static_cast<std::uint32_t>(body));
    Put(out, static_cast<std::uint8_t>(frame.kind));
    Put(out, frame.seq);
    if (hasMessage) {
        Put(out, frame.message.id);
        Put(out, frame.message.wParam);
        Put(out, frame.message.lParam);
        Put(out, static_cast<std::uint32_t>(text.size()));
        out += text;
    } else {
        Put(out, frame.answer);
    }
    return out;
}

DecodeResult DecodeFrame(std::string_view bytes) {
    if (bytes.size() < kFrameHeader) return Fail(DecodeError::Truncated);
    std::size_t body = Get<std::uint32_t>(bytes, 0);
    // This check comes before the truncation check, so a huge length is refused as TooLarge even
    // when only the 4 header bytes have arrived.
    if (body > kMaxFrame) return Fail(DecodeError::TooLarge);
    if (bytes.size() - kFrameHeader < body) return Fail(DecodeError::Truncated);
    std::string_view b = bytes.substr(kFrameHeader, body);
    if (b.size() < kPrefix) return Fail(DecodeError::Malformed);

    DecodeResult r;
    // The byte may hold a value that is none of the enumerators; the final else refuses it.
    auto kind = static_cast<FrameKind>(Get<std::uint8_t>(b, 0));
    r.frame.kind = kind;
    r.frame.seq = Get<std::uint32_t>(b, 1);
    if (kind == FrameKind::Answer) {
        if (b.size() != kAnswerSize) return Fail(DecodeError::Malformed);
        r.frame.answer = Get<std::int64_t>(b, kPrefix);
    } else if (kind == FrameKind::Post || kind == FrameKind::Send) {
        if (b.size() < kMessageFixed) return Fail(DecodeError::Malformed);
        Message& m = r.frame.message;
        m.id = Get<std::uint32_t>(b, kPrefix);
        m.wParam = Get<std::uint64_t>(b, kPrefix + 4);
        m.lParam = Get<std::int64_t>(b, kPrefix + 12);
        std::size_t textLength = Get<std::uint32_t>(b, kPrefix + 20);
        // The stated text length must be exactly what the body leaves after the fixed fields: a
        // 32-byte body must say 3.
        if (textLength != b.size() - kMessageFixed) return Fail(DecodeError::BadText);
        std::string_view text = b.substr(kMessageFixed);
        if (!IsUtf8(text)) return Fail(DecodeError::BadText);
        m.text.assign(text);
    } else {
        return Fail(DecodeError::UnknownKind);
    }
    // Lets a stream reader step to the next frame in its buffer.
    r.consumed = kFrameHeader + body;
    return r;
}

const char* DecodeErrorText(DecodeError error) {
    switch (error) {
    case DecodeError::None:
        return "no error";
    case DecodeError::Truncated:
        return "truncated frame";
    case DecodeError::TooLarge:
        return "frame too large";
    case DecodeError::UnknownKind:
        return "unknown frame kind";
    case DecodeError::Malformed:
        return "malformed frame";
    case DecodeError::BadText:
        return "bad text";
    }
    // Reached only for a value outside the enumerators.
    return "unknown error";
}

} // namespace ipc
