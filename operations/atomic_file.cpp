/*
 * Puts bytes on disk through a temporary file in the target's own folder, renamed over the target
 * only after the write, flush and close have all succeeded; after a failure the temporary file is
 * removed instead.
 */
#include "operations/atomic_file.h"

#include <cstdio>
#include <filesystem>
#include <memory>
#include <random>

namespace quorvel {

namespace fs = std::filesystem;

namespace {

// A name beside target that no other file has: the temporary file is created exclusively.
std::FILE* CreateTemporary(const fs::path& target, fs::path& temporary) {
    static std::mt19937_64 random{std::random_device{}()};
    // The "x" mode makes fopen fail when the name is taken, so a clash just draws another number;
    // a missing folder ends the tries at once.
    for (int attempt = 0; attempt < 16; ++attempt) {
        temporary = target;
        temporary += "." + std::to_string(random() % 1000000000ULL) + ".tmp";
        if (std::FILE* file = std::fopen(temporary.string().c_str(), "wbx"))
            return file;
        std::error_code ec;
        if (!fs::exists(target.parent_path().empty() ? fs::path(".") : target.parent_path(), ec))
            return nullptr;
    }
    return nullptr;
}

} // namespace

bool WriteFileAtomically(const std::string& path, std::string_view bytes) {
    const fs::path target(path);
    std::error_code ec;
    const fs::file_status existing = fs::status(target, ec);
    if (fs::is_directory(existing))
        return false;

    fs::path temporary;
    std::FILE* file = CreateTemporary(target, temporary);
    if (!file)
        return false;
    bool written = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    // The call stands before && so that it runs even after a short write; the same order below
    // closes the file in every case.
    written = std::fflush(file) == 0 && written;
    written = std::fclose(file) == 0 && written;

    // Done before the rename, so that the new file takes its place with the old one's permissions.
    if (written && fs::exists(existing))
        fs::permissions(temporary, existing.permissions(), fs::perm_options::replace, ec);
    if (written) {
        fs::rename(temporary, target, ec);
        written = !ec;
    }
    if (!written)
        fs::remove(temporary, ec);
    return written;
}

std::string PathInFolder(const std::string& folder, const std::string& name) {
    if (folder.empty())
        return name;
    return (fs::path(folder) / name).string();
}

} // namespace quorvel
