// quorvel-cli: the operations of the desktop program for batch work and scripts.
#pragma once

#include <functional>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "platform/settings_store.h"

namespace quorvel {

inline constexpr int kExitDone = 0;
inline constexpr int kExitRefused = 1; // a refusal or a fault, told on standard error
inline constexpr int kExitUsage = 2;

// What the platform's shell leaves undone: cmd.exe and PowerShell pass "*.smf" as it stands, so
// the Windows program expands a file word whose last name holds "*" or "?" itself. The files it
// names, sorted; none when nothing matches.
using ExpandWildcards = std::function<std::vector<std::string>(const std::string& pattern)>;

// A name with its control characters written out (\n, \t, \x1b ...), so that a file or part
// name holding a line break never splits a line of output in two.
std::string Escaped(std::string_view text);

// True when the last name of the word holds "*" or "?".
bool HasWildcard(std::string_view word);

// Runs one command line (without the program name). Output options that are not given
// come from the settings that Preferences stores.
int RunCli(const std::vector<std::string>& args, std::ostream& out, std::ostream& err,
           SettingsStore& settings, const ExpandWildcards& expand = {});

} // namespace quorvel
