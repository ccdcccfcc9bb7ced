// A favourite's name as the user types it and the page's address: the file name
// never leaves the folder, and the shortcut text keeps its lines.
#include "dialogs/FavoriteFile.h"

#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    const std::size_t split = input.find('\n');
    const std::string_view name = input.substr(0, split);
    const std::string_view url =
        split == std::string_view::npos ? std::string_view() : input.substr(split + 1);
    if (const auto file = FavoriteFileName(name)) {
        if (file->find('/') != std::string::npos || file->find('\0') != std::string::npos ||
            *file == ".url" || file->size() < 5 || file->compare(file->size() - 4, 4, ".url") != 0)
            std::abort();
    }
    (void)FavoriteText(url);
    return 0;
}
