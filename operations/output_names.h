// The output-name rules of the operations.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "operations/outcome.h"

namespace quorvel {

inline constexpr std::string_view kNoFileName = "*.SMF"; // what a panel shows with no file

// The text without its space characters.
std::string RemoveSpaces(std::string_view text);

// True when the last four characters, in capitals, are ".SMF".
bool EndsWithSmf(std::string_view name);

// Format: "New" + the title without spaces, ".smf" added unless it ends in ".SMF" in any
// case; nothing for "*.SMF" or an empty title.
std::optional<std::string> FormatOutputName(std::string_view title);

// Ani-rip and Part-strip: the base name without spaces and without one ".SMF" ending; nothing
// for "*.SMF" or an empty text (compared as typed, before spaces are removed).
std::optional<std::string> SplitBaseName(std::string_view typed);

// Ani-mate and Part-mate: the name without spaces, ".SMF" appended unless it ends in ".SMF"
// in any case; nothing for "*.SMF" or an empty text.
std::optional<std::string> JoinedOutputName(std::string_view typed);

// A file number with at least two digits: 01 … 99, 100 …
std::string FileNumber(int number);

// A name from a model made safe as a file name, so that it can never steer where a file is
// written: bytes that are no part of a UTF-8 character, \ / : * ? " < > | and control
// characters become "_", a name of dots only becomes
// "_", each dot or space at the end becomes "_", and a Windows device name (CON, PRN, AUX,
// NUL, COM1-COM9, LPT1-LPT9, any case, with or without an extension) gets a "_" in front.
std::string SafeFileName(std::string_view name);

// Why Windows cannot give the last name of a path typed by the user to a file of its own: it
// names a device (CON, NUL, COM1, ... with or without an extension), holds ":" (which names a
// stream of another file) or ends in a dot or a space (which Windows drops). Nothing when it can.
std::optional<std::string> WindowsNameFault(std::string_view path);

// ReplacingSource for the first of names that is in folder one of the sources; when existing
// files are to be kept, NotReplacing for the first that is already there (anything by that
// name, a dangling symlink too); otherwise nothing, and the action goes on. Called with all of
// an action's names before it writes the first. With rules.ask, the sources and (unless they
// are kept) the existing files are asked about in the order of names instead: Cancel ends in
// Cancelled, and so does Skip for an action of one file; for several, skipped[i] tells that
// names[i] is to be left out (all of them left out is Cancelled too).
std::optional<Outcome> RefuseExisting(const std::string& folder, const std::vector<std::string>& names,
                                      const ReplaceRules& existing, std::vector<bool>* skipped = nullptr);

} // namespace quorvel
