#include "interchange/scene_names.h"

#include "model/items.h"

namespace quorvel {

std::string CleanPartName(std::string_view name, std::string_view fallback) {
    std::string clean;
    clean.reserve(name.size());
    for (const char c : name) {
        const auto byte = static_cast<unsigned char>(c);
        clean += (byte < 0x20 || byte == 0x7F || c == ',' || c == '"') ? '_' : c;
    }
    const std::size_t begin = clean.find_first_not_of(" \t");
    if (begin == std::string::npos)
        return std::string(fallback);
    clean = clean.substr(begin, clean.find_last_not_of(" \t") - begin + 1);
    // An unquoted name that reads as a number is no text item, and the reader refuses it.
    if (!IsTextItem(Item{clean, false}))
        clean = "_" + clean;
    return clean;
}

} // namespace quorvel
