#include "io/path_names.h"

#include "io/file_system.h"
#include "io/utf8_path.h"

namespace quorvel {

namespace {

#ifdef _WIN32
constexpr std::string_view kSeparators = "\\/";
#else
constexpr std::string_view kSeparators = "/";
#endif

} // namespace

std::string FileNameFromPath(std::string_view path) {
    const auto last = path.find_last_of(kSeparators);
    return std::string(last == std::string_view::npos ? path : path.substr(last + 1));
}

std::string FolderOfPath(std::string_view path) {
    const auto last = path.find_last_of(kSeparators);
    if (last == std::string_view::npos)
        return {};
    // "/a" lies in the root, which is named by its separator alone.
    bool root = last == 0;
#ifdef _WIN32
    root = root || (last == 2 && path[1] == ':'); // "C:\a" lies in "C:\"
#endif
    return std::string(path.substr(0, root ? last + 1 : last));
}

std::string SameFileKey(std::string_view path) {
    std::string key(path);
#if defined(_WIN32) || defined(__APPLE__)
    for (char& c : key) {
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
#ifdef _WIN32
        if (c == '/')
            c = '\\';
#endif
    }
#endif
    return key;
}

bool SameFile(const std::string& first, const std::string& second) {
    std::error_code ec;
    const file_system::FileStamp one = file_system::StampOf(PathFromUtf8(first), ec);
    if (ec)
        return false;
    const file_system::FileStamp other = file_system::StampOf(PathFromUtf8(second), ec);
    return !ec && one.device == other.device && one.file == other.file;
}

} // namespace quorvel
