// Output files are written whole or not at all.
#pragma once

#include <string>
#include <string_view>

namespace quorvel {

// Writes bytes to a temporary file beside path and renames it over path, so that a fault
// leaves no partial file and an older file of that name untouched. A replaced file keeps its
// permissions. False when the file cannot be created or written.
bool WriteFileAtomically(const std::string& path, std::string_view bytes);

// folder joined with a file name; an empty folder means the current one.
std::string PathInFolder(const std::string& folder, const std::string& name);

} // namespace quorvel
