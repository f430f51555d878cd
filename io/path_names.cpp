/*
 * Splits full paths at the last separator and builds the keys under which two spellings of a path
 * compare equal. For a key, UTF-8 text is cut into whole characters by Utf8CharacterBytes, decoded
 * to code points, turned into capitals and encoded again; on Windows it passes through UTF-16 so
 * that the system's table can be asked first. SameFile takes the other route and asks the file
 * system itself, so it needs both files to exist, while the keys are made from text alone.
 */
#include "io/path_names.h"

#include <algorithm>
#include <cstdint>
#include <iterator>

#include "io/file_system.h"
#include "io/utf8_path.h"

namespace quorvel {

namespace {

#ifdef _WIN32
constexpr std::string_view kSeparators = "\\/";
#else
constexpr std::string_view kSeparators = "/";
#endif

// The code point of one whole UTF-8 character, as Utf8CharacterBytes measured it.
char32_t DecodeUtf8(std::string_view character) {
    // Through unsigned char first: where char is signed, 0xC3 would otherwise widen to 0xFFFFFFC3
    // and spoil the result.
    const auto byte = [&](std::size_t i) {
        return static_cast<char32_t>(static_cast<unsigned char>(character[i]));
    };
    // The size must be 1 to 4, as an empty view would land in the default case and read past its
    // end. "é" is C3 A9: 0x03 << 6 | 0x29 gives 0xE9.
    switch (character.size()) {
    case 1:
        return byte(0);
    case 2:
        return (byte(0) & 0x1F) << 6 | (byte(1) & 0x3F);
    case 3:
        return (byte(0) & 0x0F) << 12 | (byte(1) & 0x3F) << 6 | (byte(2) & 0x3F);
    default:
        return (byte(0) & 0x07) << 18 | (byte(1) & 0x3F) << 12 | (byte(2) & 0x3F) << 6 | (byte(3) & 0x3F);
    }
}

void AppendUtf8(std::string& text, char32_t c) {
    const auto put = [&](char32_t bits) { text.push_back(static_cast<char>(bits)); };
    if (c < 0x80) {
        put(c);
    } else if (c < 0x800) {
        put(0xC0 | c >> 6);
        put(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        put(0xE0 | c >> 12);
        put(0x80 | (c >> 6 & 0x3F));
        put(0x80 | (c & 0x3F));
    } else {
        put(0xF0 | c >> 18);
        put(0x80 | (c >> 12 & 0x3F));
        put(0x80 | (c >> 6 & 0x3F));
        put(0x80 | (c & 0x3F));
    }
}

#ifdef _WIN32
void AppendUtf16(std::u16string& units, char32_t c) {
    if (c < 0x10000) {
        units.push_back(static_cast<char16_t>(c));
        return;
    }
    // U+1F600 leaves 0xF600, whose upper ten bits 0x3D give 0xD83D and lower ten 0x200 give
    // 0xDE00.
    c -= 0x10000;
    units.push_back(static_cast<char16_t>(0xD800 + (c >> 10)));
    units.push_back(static_cast<char16_t>(0xDC00 + (c & 0x3FF)));
}

// The units come from whole characters and the capitals leave surrogates as they are, so a
// surrogate here always has its partner.
std::string Utf8FromUtf16(const std::u16string& units) {
    std::string text;
    text.reserve(units.size());
    for (std::size_t i = 0; i < units.size(); ++i) {
        char32_t c = units[i];
        // Reading the partner also steps i over it, so that it is not encoded a second time.
        if (c >= 0xD800 && c < 0xDC00 && i + 1 < units.size())
            c = 0x10000 + ((c - 0xD800) << 10) + (static_cast<char32_t>(units[++i]) - 0xDC00);
        AppendUtf8(text, c);
    }
    return text;
}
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
    // "/a" keeps one character and "C:\a" three, while "x/y" gives "x" without its separator.
    return std::string(path.substr(0, root ? last + 1 : last));
}

char32_t NameCapital(char32_t character) {
    struct Run {
        char32_t first;
        char32_t last;
        std::int32_t delta;
        std::uint32_t stride;
    };
    static constexpr Run kRuns[] = {
#include "io/upper_case_table.inc"
    };
    // Finds the first run that starts past the character, so the run before it is the one
    // candidate. This needs the table sorted by first, without overlaps.
    const Run* after = std::upper_bound(std::begin(kRuns), std::end(kRuns), character,
                                        [](char32_t c, const Run& run) { return c < run.first; });
    if (after == std::begin(kRuns))
        return character;
    const Run& run = *(after - 1);
    // With a stride of 2 from 0x101, 0x103 is mapped but 0x102, lying between, stays itself.
    if (character > run.last || (character - run.first) % run.stride != 0)
        return character;
    return static_cast<char32_t>(static_cast<std::int64_t>(character) + run.delta);
}

std::string NameCapitals(std::string_view text) {
    std::string capitals;
    capitals.reserve(text.size());
    while (!text.empty()) {
        const std::size_t bytes = Utf8CharacterBytes(text);
        // Must come before DecodeUtf8, which can't take a size of 0. Stepping one byte lets the
        // next whole character be found.
        if (bytes == 0) {
            capitals.push_back(text.front());
            text.remove_prefix(1);
            continue;
        }
        AppendUtf8(capitals, NameCapital(DecodeUtf8(text.substr(0, bytes))));
        text.remove_prefix(bytes);
    }
    return capitals;
}

std::string SameFileKey(std::string_view path) {
#ifdef _WIN32
    // The name Windows is handed has "_" for every byte that is no UTF-8 (PathFromUtf8). The
    // system's own table comes first: it may know letters younger than ours.
    std::string key = ValidUtf8(path, '_');
    std::u16string units;
    units.reserve(key.size());
    for (std::string_view rest = key; !rest.empty();) {
        // Never 0 here, since ValidUtf8 left whole characters only; a 0 would keep this loop from
        // ending.
        const std::size_t bytes = Utf8CharacterBytes(rest);
        AppendUtf16(units, DecodeUtf8(rest.substr(0, bytes)));
        rest.remove_prefix(bytes);
    }
    if (file_system::SystemCapitals(units))
        key = Utf8FromUtf16(units);
    else
        key = NameCapitals(key);
    std::replace(key.begin(), key.end(), '/', '\\');
    return key;
#elif defined(__APPLE__)
    return NameCapitals(path);
#else
    return std::string(path);
#endif
}

bool SameFile(const std::string& first, const std::string& second) {
    std::error_code ec;
    const file_system::FileStamp one = file_system::StampOf(PathFromUtf8(first), ec);
    if (ec)
        return false;
    // Reached only when the first stamp succeeded, so a missing file is not even the same as
    // itself. Both numbers are compared because a file number is unique only within its device.
    const file_system::FileStamp other = file_system::StampOf(PathFromUtf8(second), ec);
    return !ec && one.device == other.device && one.file == other.file;
}

} // namespace quorvel
