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

// The capital of a character as a file system that ignores letter case sees it, by Windows'
// rule: Unicode's simple upper-case mapping, where the capital's small letter is the character
// itself (so "σ" has "Σ", the final "ς" none), within the Basic Multilingual Plane only, as NTFS
// maps each UTF-16 unit through its table. A character with no capital, or past that plane, is
// itself.
char32_t NameCapital(char32_t character);

// text (UTF-8) with each character turned into its NameCapital; bytes that are no UTF-8 stay
// as they are.
std::string NameCapitals(std::string_view text);

// The form under which two spellings of a path name one file on this system: on Windows and
// macOS, whose file systems ignore letter case, every letter as its capital, "é" as "É" and "σ"
// as "Σ" as well as "a" as "A" (Windows' own table there, and "/" as "\\"); elsewhere the path
// as it stands.
std::string SameFileKey(std::string_view path);

// True when the two paths (UTF-8) lead to one existing file, whatever the names and links.
bool SameFile(const std::string& first, const std::string& second);

} // namespace quorvel
