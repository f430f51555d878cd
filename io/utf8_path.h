// Paths travel through the program as UTF-8 text. These turn that text into the system's own
// form of a path and back, so that a name outside the local code page still opens on Windows,
// where narrow file calls would read it in the ANSI code page.
#pragma once

#include <cstddef>
#include <filesystem>
#include <string>
#include <string_view>

namespace quorvel {

// The bytes of one whole UTF-8 character at the start of text (1 to 4), or 0 where text starts
// with a byte that begins none: a stray continuation byte, an overlong form, a surrogate, a code
// past U+10FFFF, or a sequence cut short.
inline std::size_t Utf8CharacterBytes(std::string_view text) noexcept {
    if (text.empty())
        return 0;
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
    const unsigned char lead = byte(0);
    if (lead < 0x80)
        return 1;
    std::size_t length = 0;
    unsigned char low = 0x80; // the range of the second byte, narrower after some leads
    unsigned char high = 0xBF;
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        low = lead == 0xE0 ? 0xA0 : 0x80;
        high = lead == 0xED ? 0x9F : 0xBF;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        low = lead == 0xF0 ? 0x90 : 0x80;
        high = lead == 0xF4 ? 0x8F : 0xBF;
    } else {
        return 0;
    }
    if (text.size() < length || byte(1) < low || byte(1) > high)
        return 0;
    for (std::size_t i = 2; i < length; ++i) {
        if (byte(i) < 0x80 || byte(i) > 0xBF)
            return 0;
    }
    return length;
}

// The text with every byte that is not part of a whole UTF-8 character replaced: names from old
// model files may be in a Windows code page.
inline std::string ValidUtf8(std::string_view text, char replacement) {
    std::string valid;
    valid.reserve(text.size());
    while (!text.empty()) {
        const std::size_t bytes = Utf8CharacterBytes(text);
        if (bytes == 0) {
            valid.push_back(replacement);
            text.remove_prefix(1);
        } else {
            valid.append(text.substr(0, bytes));
            text.remove_prefix(bytes);
        }
    }
    return valid;
}

// The path whose name is the UTF-8 text. On Windows, whose names are UTF-16, a byte that is no
// part of a UTF-8 character becomes "_" rather than an exception, and a whole path of 248
// characters or more takes the \\?\ form, without which the runtime's calls refuse what
// lies past 260; elsewhere names are bytes and stay as they are.
inline std::filesystem::path PathFromUtf8(std::string_view text) {
#ifdef _WIN32
    const std::string valid = ValidUtf8(text, '_');
    std::filesystem::path path(std::u8string(valid.begin(), valid.end()));
    constexpr std::size_t kLongFrom = 248; // MAX_PATH less room for a file name of 8.3
    const auto separator = [&](std::size_t i) { return valid[i] == '\\' || valid[i] == '/'; };
    const bool drive = valid.size() >= 3 && valid[1] == ':' && separator(2);
    const bool share =
        valid.size() >= 3 && separator(0) && separator(1) && valid[2] != '?' && valid[2] != '.';
    if (valid.size() >= kLongFrom && (drive || share)) {
        // The \\?\ form is taken as it stands: no "." or "..", backslashes only.
        const std::wstring whole = path.lexically_normal().make_preferred().native();
        path = std::filesystem::path(drive ? L"\\\\?\\" + whole : L"\\\\?\\UNC" + whole.substr(1));
    }
    return path;
#else
    return std::filesystem::path(std::u8string(text.begin(), text.end()));
#endif
}

// The UTF-8 text of a path, as a user would type it (no \\?\ in front).
inline std::string Utf8FromPath(const std::filesystem::path& path) {
    std::u8string text = path.u8string();
#ifdef _WIN32
    if (text.starts_with(u8"\\\\?\\UNC\\"))
        text.replace(0, 8, u8"\\\\");
    else if (text.starts_with(u8"\\\\?\\"))
        text.erase(0, 4);
#endif
    return std::string(text.begin(), text.end());
}

} // namespace quorvel
