// Stored hot-key values and the key codes the keyboard may bring: parsed, named
// and shown; a key shown with modifiers always names its key.
#include "core/HotKey.h"
#include "core/KeySyms.h"

#include <cstdlib>
#include <cstring>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const HotKey key = ParseHotKey(text);
    if (key.code < 0 || key.code > 255) std::abort();
    const std::string shown = HotKeyText(key.code, key.bits);
    if (shown.size() >= 5 && shown.compare(shown.size() - 5, 5, "  +  ") == 0) std::abort();
    (void)MatchesHotKey(key, key.code, key.bits);
    (void)IsHotKeyCode(key.code);
    if (size >= 4) {
        std::uint32_t keysym = 0;
        std::memcpy(&keysym, data, 4);
        const int vk = VirtualKeyFromKeySym(keysym);
        (void)KeyName(vk);
        (void)ModifierBitOfVirtualKey(vk);
        (void)HotKeyText(vk, static_cast<int>(keysym >> 29));
    }
    return 0;
}
