// File names of full paths: what the panels' labels and the list rows show, and what the
// command line names its outputs after.
#pragma once

#include <string>
#include <string_view>

namespace quorvel {

// The part of path after its last folder separator ("/"; also "\" on Windows): the whole
// text when it holds none, empty text when it ends with one.
std::string FileNameFromPath(std::string_view path);

// The part of path before its last folder separator, the root kept ("/a" gives "/"); empty
// text when it holds none.
std::string FolderOfPath(std::string_view path);

// The form under which two spellings of a path name one file on this system: on Windows and
// macOS, whose file systems ignore letter case, the letters A to Z in small letters (and on
// Windows "/" as "\\"); elsewhere the path as it stands. Other letters keep their case: the
// file systems' own tables for them differ.
std::string SameFileKey(std::string_view path);

// True when the two paths (UTF-8) lead to one existing file, whatever the names and links.
bool SameFile(const std::string& first, const std::string& second);

} // namespace quorvel
