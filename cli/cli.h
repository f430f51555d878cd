// quorvel-cli: the operations of the desktop program for batch work and scripts.
#pragma once

#include <ostream>
#include <string>
#include <vector>

#include "platform/settings_store.h"

namespace quorvel {

inline constexpr int kExitDone = 0;
inline constexpr int kExitRefused = 1; // a refusal or a fault, told on standard error
inline constexpr int kExitUsage = 2;

// Runs one command line (without the program name). Output options that are not given
// come from the settings that Preferences stores.
int RunCli(const std::vector<std::string>& args, std::ostream& out, std::ostream& err,
           SettingsStore& settings);

} // namespace quorvel
