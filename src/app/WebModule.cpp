/*
 * Embeds the web layer's library image in the program file between two assembler labels, whose
 * distance gives its size. WebModule loads it once through EmbeddedLibrary into the first usable
 * of the WebLayerFolders, resolves the entry symbol and checks the size of the returned table.
 * RemoveStaleWebLayerCopies works out the copy name this image gets and removes, in each of those
 * folders, the copies of other names that nothing uses any more.
 */
#include "app/WebModule.h"
#include "app/Log.h"
#include "app/WebLayerFiles.h"
#include "platform/EmbeddedLibrary.h"

#include <cstddef>

#ifndef ORVANE_WEB_IMAGE
#error "ORVANE_WEB_IMAGE must name the web layer's library image"
#endif

// The library image goes into the program file as it is: no resource compiler,
// just the assembler's .incbin, so it costs no start-up time. Page-aligned, so
// that nothing of the program shares a page with it.
asm(".section .rodata.quillet3_web,\"a\",@progbits\n"
    ".balign 4096\n"
    ".globl quillet3_web_image\n"
    ".type quillet3_web_image, @object\n"
    "quillet3_web_image:\n"
    ".incbin \"" ORVANE_WEB_IMAGE "\"\n"
    ".globl quillet3_web_image_end\n"
    "quillet3_web_image_end:\n"
    ".previous\n");

extern "C" const unsigned char quillet3_web_image[];
extern "C" const unsigned char quillet3_web_image_end[];

namespace {

std::size_t ImageSize() {
    // The end label directly follows the .incbin, so the difference is exactly the image's byte
    // count. The alignment padding sits before the start label and is not counted.
    return static_cast<std::size_t>(quillet3_web_image_end - quillet3_web_image);
}

} // namespace

const WebEntry* WebModule() {
    // A function-local static is initialised once, even when several threads call at once. A
    // failure is cached as nullptr as well, so later calls do not retry.
    static const WebEntry* entry = []() -> const WebEntry* {
        // The library object is static so that it stays loaded for the whole process; the table
        // returned below points into it.
        static platform::EmbeddedLibrary library(kWebLayerName, quillet3_web_image, ImageSize(),
                                                 WebLayerFolders());
        if (!library.IsLoaded()) {
            qCWarning(lcApp) << "the web layer cannot be loaded:" << library.Error().c_str();
            return nullptr;
        }
        qCDebug(lcApp) << "web layer loaded from" << library.Path().c_str();
        using EntryFunction = const WebEntry* (*)();
        const auto function = reinterpret_cast<EntryFunction>(library.Symbol(kWebEntrySymbol));
        const WebEntry* table = function ? function() : nullptr;
        // A size field that differs from this program's sizeof(WebEntry) means a table of another
        // layout, which must not be called through.
        if (!table || table->size != sizeof(WebEntry)) {
            qCWarning(lcApp) << "the web layer's entry is missing or of another build";
            return nullptr;
        }
        return table;
    }();
    return entry;
}

void RemoveStaleWebLayerCopies() {
    // The name is worked out from the image itself, so only copies of this exact build are kept.
    const std::string current = platform::LibraryCopyName(kWebLayerName, quillet3_web_image, ImageSize());
    for (const std::string& folder : WebLayerFolders())
        platform::RemoveUnusedLibraryCopies(folder, kWebLayerName, current);
}
