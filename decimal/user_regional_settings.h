// The regional settings of the user running the program, on whatever platform it runs.
#pragma once

#include <memory>

#include "decimal/regional_settings.h"

namespace quorvel {

// Kernel32's locale settings on Windows; elsewhere the numeric locale of the environment,
// overridden by a separator the user set with Dottrin (see regional_settings_posix.h).
std::unique_ptr<RegionalSettings> UserRegionalSettings();

} // namespace quorvel
