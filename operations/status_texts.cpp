/*
 * Builds the short texts shown between actions from the write options and the names saved. Both
 * option texts take the version's name from VersionName, so a change there reaches them together.
 */
#include "operations/status_texts.h"

#include <array>

namespace quorvel {

std::string VersionName(OutputVersion version) {
    switch (version) {
    case OutputVersion::Bin:
        return "Bin";
    case OutputVersion::V2:
        return "v2";
    case OutputVersion::V3:
        return "v3";
    case OutputVersion::V4:
        return "v4";
    case OutputVersion::V4a:
        return "v4a";
    }
    // Reached by a value that has no case above: it is named by its number.
    return "v" + std::to_string(static_cast<int>(version));
}

std::string SaveButtonText(const WriteOptions& options) {
    return "Saves as SMF " + VersionName(options.gVersion) + " (Preferences)";
}

std::string OutputStatusText(const WriteOptions& options) {
    return "Output: SMF " + VersionName(options.gVersion) + ", " +
           (options.gFaceType == FaceType::Normalized ? "normalised faces" : "unchanged faces");
}

std::string SavedStatusText(const std::vector<std::string>& written) {
    if (written.empty())
        return {};
    // One file is named itself; from two on only the number is told, as "Saved 3 files in".
    if (written.size() == 1)
        return "Saved " + written.front() + " in";
    return "Saved " + std::to_string(written.size()) + " files in";
}

} // namespace quorvel
