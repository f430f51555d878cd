// The number forms of SMF text. Always with "." as decimal character, whatever the user's
// regional settings: a comma would split every number into two items on reading.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace quorvel {

// Room that IntegerChars and SingleChars may write into, a little more than the text.
inline constexpr std::size_t kMaxIntegerChars = 8;
inline constexpr std::size_t kMaxSingleChars = 16;

// Writes a 16-bit integer as plain decimal text at out; returns the end of the text.
char* IntegerChars(char* out, std::int16_t value);

// Writes a single as AppendSingle does at out; returns the end of the text.
char* SingleChars(char* out, float value);

// Appends a 16-bit integer as plain decimal text.
void AppendInteger(std::string& out, std::int16_t value);

// Appends a single as the shortest text of at most seven significant digits: 0.5, -0.25, 1,
// 1.234568E+07, 1E-05. Exponent form where "%.7G" would use it; negative zero is "0".
void AppendSingle(std::string& out, float value);

// Appends the pixel height with six decimals, as the pattern "0.000000".
void AppendPixelHeight(std::string& out, float value);

// The same forms as new strings, for callers that want one value.
std::string SingleText(float value);

} // namespace quorvel
