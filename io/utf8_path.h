// Paths travel through the program as UTF-8 text. These turn that text into the system's own
// form of a path and back, so that a name outside the local code page still opens on Windows,
// where narrow file calls would read it in the ANSI code page.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace quorvel {

// The path whose name is the UTF-8 text.
inline std::filesystem::path PathFromUtf8(std::string_view text) {
    return std::filesystem::path(std::u8string(text.begin(), text.end()));
}

// The UTF-8 text of a path.
inline std::string Utf8FromPath(const std::filesystem::path& path) {
    const std::u8string text = path.u8string();
    return std::string(text.begin(), text.end());
}

} // namespace quorvel
