// The message link's frames as a peer may send them: a stream of frames decoded
// as the endpoint does, each frame's message read as every typed message, and a
// decoded frame encoded again must decode to itself.
#include "ipc/Frame.h"
#include "ipc/Messages.h"

#include <cstdlib>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string_view bytes(reinterpret_cast<const char*>(data), size);
    while (!bytes.empty()) {
        const ipc::DecodeResult r = ipc::DecodeFrame(bytes);
        if (r.error != ipc::DecodeError::None) break;
        if (r.consumed == 0 || r.consumed > bytes.size()) std::abort();
        const ipc::Message& m = r.frame.message;
        (void)ipc::GameWindowAnnounced::From(m);
        (void)ipc::LoginHandOff::From(m);
        (void)ipc::HotKeysChanged::From(m);
        (void)ipc::SoundState::From(m);
        (void)ipc::AddAccount::From(m);
        (void)ipc::LoadHotKeys::From(m);
        (void)ipc::CloseRequest::From(m);
        (void)ipc::ForwardedKey::From(m);
        (void)ipc::ClearBrowserData::From(m);
        const auto again = ipc::EncodeFrame(r.frame);
        if (!again) std::abort(); // what decoded must encode
        const ipc::DecodeResult back = ipc::DecodeFrame(*again);
        if (back.error != ipc::DecodeError::None || !(back.frame == r.frame)) std::abort();
        bytes.remove_prefix(r.consumed);
    }
    return 0;
}
