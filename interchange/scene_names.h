// Names that come from other programs' files, made into what an SMF file can hold.
#pragma once

#include <string>
#include <string_view>

namespace quorvel {

// A name as a part name (or texture name) may hold it, so that the file reads back as the same
// model: commas, double quotes and control characters become "_", blanks at either end go, and
// a name that would read as a number gets a "_" in front. An empty result becomes fallback.
std::string CleanPartName(std::string_view name, std::string_view fallback = "Part");

} // namespace quorvel
