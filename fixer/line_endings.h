// The line-ending fixer: every bare line feed becomes CR LF.
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>

#include "operations/outcome.h"

namespace quorvel {

// Every LF not preceded by CR becomes CR LF; CR LF and a lone CR stay. CR LF is added at the
// end when the text does not already end with a line end; an empty text stays empty. So a
// second conversion changes nothing.
std::string FixLineEndings(std::string_view bytes);

// The number of line feeds: the progress bar's full count.
std::size_t CountLineFeeds(std::string_view bytes);

// Called while converting, with the line feeds done so far and in all.
using FixProgress = std::function<void(std::size_t done, std::size_t total)>;

// Converts the file in place, atomically and keeping its permissions. "File Saved" (Done) or
// "File Not Saved" with the reason; the file is untouched on any fault.
Outcome FixFile(const std::string& path, const FixProgress& progress = {});

} // namespace quorvel
