// What a reader found where a fault lies, in the user's words, for the line a fault message
// adds under its own text: "'oops' is not a number", "62658 faces; a part holds at most 32767".
// The strict reader and the lenient check say the same things through these.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "model/items.h"

namespace quorvel::found {

// An item's text as a message shows it: in single quotes, control bytes as \xNN, a long one
// cut at a character's edge with "..." after it.
std::string Shown(std::string_view text);

// An item in a number's place that is no number (kinds and value as Classify gives them).
std::string NotNumber(std::string_view text, std::uint8_t kinds);

// An item in the place of a 16-bit whole number that is not one.
std::string NotInteger(std::string_view text, std::uint8_t kinds, float value);

// A count of a part (noun "vertices", "frames", "faces") that is no integer item, or below 1.
std::string BadCount(std::string_view text, std::uint8_t kinds, float value, std::string_view noun);
std::string CountBelowOne(std::int16_t count, std::string_view noun);

// The part count, likewise.
std::string BadPartCount(std::string_view text, std::uint8_t kinds, float value);
std::string PartCountBelowOne(std::int16_t count);

// A version that is a whole number but not 2, 3 or 4.
std::string UnknownVersion(std::int16_t version);

// A first item that is not "C3DMODEL".
std::string NotHeader(std::string_view text);

// An item in a text's place (what: "part name", "bump name") that is no text item.
std::string NotText(std::string_view text, std::string_view what);

// The cannot-open fault's reason for path, as the system tells it: "No such file or
// directory", "Permission denied", "Is a directory".
std::string CannotOpenReason(const std::string& path);

// A count as the program's texts write it, with a comma between thousands: "3,212".
std::string Thousands(std::uint64_t count);

} // namespace quorvel::found
