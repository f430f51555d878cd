/*
 * Looks for a model's picture in one folder only: any directories in the texture's name are
 * dropped, the exact name is tried, and then the folder is searched for a name that differs in
 * case.
 */
#include "preview/textures.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

#include "io/utf8_path.h"

namespace quorvel {

namespace {

bool SameIgnoringCase(const std::string& a, const std::string& b) {
    // Folds A to Z only; other bytes, such as those of accented letters in UTF-8, must match
    // exactly.
    const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
    return a.size() == b.size() &&
           std::equal(a.begin(), a.end(), b.begin(), [&](char x, char y) { return lower(x) == lower(y); });
}

} // namespace

std::optional<std::string> TextureBeside(const std::string& modelFolder, const std::string& textureName) {
    // Cuts at either kind of slash on every system, so "art\WALL.TIF" gives "WALL.TIF".
    const std::size_t cut = textureName.find_last_of("/\\");
    const std::string name = cut == std::string::npos ? textureName : textureName.substr(cut + 1);
    // A name that ends in a slash leaves nothing here.
    if (name.empty() || name == "." || name == "..")
        return std::nullopt;
    namespace fs = std::filesystem;
    std::error_code error;
    try {
        const fs::path folder = PathFromUtf8(modelFolder.empty() ? "." : modelFolder);
        const fs::path exact = folder / PathFromUtf8(name);
        // Tried first, so that the exact spelling wins where files differ only in case.
        if (fs::is_regular_file(exact, error))
            return Utf8FromPath(exact);
        // With the error code, a folder that cannot be opened ends the loop instead of throwing.
        for (fs::directory_iterator entry(folder, error), end; !error && entry != end;
             entry.increment(error)) {
            if (SameIgnoringCase(Utf8FromPath(entry->path().filename()), name) &&
                entry->is_regular_file(error))
                return Utf8FromPath(entry->path());
        }
    } catch (const std::exception&) {
        // A name that is no text the system can take as a file name names no file.
    }
    return std::nullopt;
}

} // namespace quorvel
