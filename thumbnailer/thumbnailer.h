// quorvel-thumbnailer: the picture a file manager shows for an SMF file.
#pragma once

#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

namespace quorvel {

// Files larger than this are not read for a thumbnail unless --max-size says otherwise.
inline constexpr std::uint64_t kDefaultMostThumbnailBytes = 64ULL << 20U;
// Models with more triangles are drawn from a subset of them.
inline constexpr std::size_t kDefaultMostThumbnailTriangles = 1'000'000;

// Runs one command line (without the program name): 0 with the PNG written, 1 with nothing
// written (a file that cannot be read or drawn, told on err), 2 for a usage fault.
int RunThumbnailer(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

} // namespace quorvel
