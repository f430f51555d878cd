#include "operations/status_texts.h"

#include <array>

namespace quorvel {

std::string VersionName(std::int16_t version) {
    constexpr std::array<const char*, 6> kNames{"", "Bin", "v2", "v3", "v4", "v4a"};
    if (version < 1 || version > 5)
        return "v" + std::to_string(version);
    return kNames[static_cast<std::size_t>(version)];
}

std::string SaveButtonText(const WriteOptions& options) {
    return "Saves as SMF " + VersionName(options.gVersion) + " (Preferences)";
}

std::string OutputStatusText(const WriteOptions& options) {
    return "Output: SMF " + VersionName(options.gVersion) + ", " +
           (options.gFaceType == 0 ? "normalised faces" : "unchanged faces");
}

std::string SavedStatusText(const std::vector<std::string>& written) {
    if (written.empty())
        return {};
    if (written.size() == 1)
        return "Saved " + written.front() + " in";
    return "Saved " + std::to_string(written.size()) + " files in";
}

} // namespace quorvel
