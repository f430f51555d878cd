/*
 * Words the reasons shown to a user when a model file can't be read. Most functions take an item's
 * text with the kinds and value already found for it, and return a phrase without testing whether
 * the fault is really there: the caller picks the function that fits. The count messages handle
 * whole numbers beyond 16 bits themselves and pass the rest to NotInteger, and text quoted from
 * the file goes through Shown. CannotOpenReason differs in that it examines the file system
 * itself.
 */
#include "model/fault_found.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cerrno>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <system_error>

#include "io/utf8_path.h"

namespace quorvel::found {

namespace {

// Long enough for any number or word a user would recognise; a 3 MB name is cut short.
constexpr std::size_t kMostShownBytes = 40;

// The finite test is needed because infinity equals its own truncation.
bool IsWhole(float value) {
    return std::isfinite(value) && std::trunc(value) == value;
}

// The whole number an item stands for, when it is one: "40000", "1E5".
bool WholeBeyondRange(std::uint8_t kinds, float value) {
    // 40000 qualifies; 40000.5 does not, being no whole number, nor does -32768, which still fits
    // 16 bits.
    return (kinds & kind::kNumber) != 0 && IsWhole(value) && (value > 32767.0F || value < -32768.0F);
}

// A whole float may lie far beyond long long; past the digits anyone reads, its exponent says more.
std::string WholeText(float value) {
    // The limit also keeps the cast defined, as a float beyond long long may not be converted.
    // 40000 gives "40000", 1e20 gives "1e+20".
    if (std::abs(value) < 1e15F)
        return std::to_string(static_cast<long long>(value));
    std::array<char, 32> text{};
    const auto end = std::to_chars(text.data(), text.data() + text.size(), value, std::chars_format::scientific).ptr;
    return {text.data(), end};
}

} // namespace

std::string Shown(std::string_view text) {
    std::size_t keep = text.size();
    if (keep > kMostShownBytes) {
        // text[keep] is the first byte left out. If a two-byte "é" starts at byte 39, byte 40 is a
        // continuation, so keep drops to 39 and the whole letter goes.
        keep = kMostShownBytes;
        // Back off over UTF-8 continuation bytes, so that no character is split.
        while (keep > 0 && (static_cast<unsigned char>(text[keep]) & 0xC0U) == 0x80U)
            --keep;
    }
    std::string shown = "'";
    static constexpr char kHex[] = "0123456789ABCDEF";
    for (const char c : text.substr(0, keep)) {
        const auto byte = static_cast<unsigned char>(c);
        // A line feed becomes \x0A, so a name can't break the message's line. Bytes from 0x80 up
        // pass unchanged, which keeps UTF-8 letters readable.
        if (byte < 0x20U || byte == 0x7FU) {
            shown += "\\x";
            shown += kHex[byte >> 4U];
            shown += kHex[byte & 0xFU];
        } else {
            shown += c;
        }
    }
    if (keep < text.size())
        shown += "...";
    return shown + "'";
}

std::string NotNumber(std::string_view text, std::uint8_t kinds) {
    // Tested first, because such an item is written as a number and "is not a number" would
    // mislead.
    if ((kinds & kind::kTooLarge) != 0)
        return Shown(text) + " is too large for a number; the largest is 3.402823E+38";
    if (text.empty())
        return "an empty quoted item is not a number";
    return Shown(text) + " is not a number";
}

std::string NotInteger(std::string_view text, std::uint8_t kinds, float value) {
    if ((kinds & kind::kTooLarge) != 0 || WholeBeyondRange(kinds, value))
        return Shown(text) + " is outside the whole numbers from -32768 to 32767";
    if (text.empty())
        return "an empty item is not a whole number";
    return Shown(text) + " is not a whole number";
}

std::string BadCount(std::string_view text, std::uint8_t kinds, float value, std::string_view noun) {
    // A value that passes is never 0, so its sign alone tells too many from too few: 40000 meets
    // the upper limit, -40000 the lower one.
    if (WholeBeyondRange(kinds, value)) {
        return value > 0 ? WholeText(value) + " " + std::string(noun) + "; a part holds at most 32767"
                         : WholeText(value) + " " + std::string(noun) + "; a part needs at least 1";
    }
    return NotInteger(text, kinds, value);
}

// For a count that did fit 16 bits, such as 0 or -5, where BadCount covers items that gave no such
// integer.
std::string CountBelowOne(std::int16_t count, std::string_view noun) {
    return std::to_string(count) + " " + std::string(noun) + "; a part needs at least 1";
}

std::string BadPartCount(std::string_view text, std::uint8_t kinds, float value) {
    if (WholeBeyondRange(kinds, value)) {
        return value > 0 ? WholeText(value) + " parts; a model holds at most 32767"
                         : WholeText(value) + " parts; a model needs at least 1";
    }
    return NotInteger(text, kinds, value);
}

std::string PartCountBelowOne(std::int16_t count) {
    return std::to_string(count) + " parts; a model needs at least 1";
}

std::string UnknownVersion(std::int16_t version) {
    return "version " + std::to_string(version) + "; SMF files are of version 2, 3 or 4";
}

std::string NotHeader(std::string_view text) {
    if (text.empty())
        return "the first item is empty; an SMF file begins with C3DMODEL";
    // A picture, an archive or a program: its bytes would mean nothing to the user.
    const bool binary = std::any_of(text.begin(), text.end(), [](char c) {
        // Without the cast, a signed char would make bytes from 0x80 up negative, and accented
        // text would count as binary.
        const auto byte = static_cast<unsigned char>(c);
        return (byte < 0x20U && c != '\t') || byte == 0x7FU;
    });
    if (binary)
        return "the file does not begin with text; an SMF file begins with C3DMODEL";
    return "the file begins with " + Shown(text) + "; an SMF file begins with C3DMODEL";
}

std::string NotText(std::string_view text, std::string_view what) {
    if (text.empty())
        return "the " + std::string(what) + " is empty; an empty one needs double quotes";
    return Shown(text) + " is a number; a " + std::string(what) + " that reads as one needs double quotes";
}

// An empty result means that the file could be opened.
std::string CannotOpenReason(const std::string& path) {
    if (path.empty())
        return "no file name was given";
    const std::filesystem::path file = PathFromUtf8(path);
    std::error_code ec;
    const std::filesystem::file_status status = std::filesystem::status(file, ec);
    // The portable condition, so that the words are the same on every system.
    if (ec)
        return ec.default_error_condition().message();
    // Asked before opening, since some systems let a directory be opened for reading and would
    // report no fault.
    if (status.type() == std::filesystem::file_type::directory)
        return std::make_error_code(std::errc::is_a_directory).message();
    // Opening a pipe could also wait for a writer, so such files are turned away by type.
    if (status.type() != std::filesystem::file_type::regular)
        return "not a regular file";
    // A successful call need not reset errno, so an older error could otherwise be given as the
    // reason.
    errno = 0;
    const std::ifstream stream(file, std::ios::binary);
    if (!stream && errno != 0)
        return std::generic_category().message(errno);
    return stream ? std::string() : "the system gives no reason";
}

std::string Thousands(std::uint64_t count) {
    std::string digits = std::to_string(count);
    // Works from the right, so an inserted comma never shifts the places still to come: 1234567
    // becomes 1234,567 and then 1,234,567. Stopping at 3 keeps 999 free of a leading comma.
    for (std::size_t at = digits.size(); at > 3; at -= 3)
        digits.insert(at - 3, ",");
    return digits;
}

} // namespace quorvel::found
