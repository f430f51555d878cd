// What the main window tells between actions: the output a Save writes, and where the last
// save put its files.
#pragma once

#include <string>
#include <vector>

#include "model/write_steps.h"

namespace quorvel {

// The name a version goes by in Preferences: "v2", "v3", "v4", "v4a" ("Bin" for 1).
std::string VersionName(OutputVersion version);

// The Save buttons' tooltip: "Saves as SMF v4a (Preferences)".
std::string SaveButtonText(const WriteOptions& options);

// The idle status line: "Output: SMF v4a, normalised faces" (or "unchanged faces").
std::string OutputStatusText(const WriteOptions& options);

// After a save: "Saved NAME in" for one file, "Saved N files in" for several; the folder
// follows as a link. Empty when nothing was written.
std::string SavedStatusText(const std::vector<std::string>& written);

} // namespace quorvel
