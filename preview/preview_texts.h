// What the Preview window says when it has nothing to draw, and of faces it left out.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace quorvel {

inline constexpr std::string_view kNoModelOpen = "No model open";
inline constexpr std::string_view kNoFilesInList = "No files in list";
inline constexpr std::string_view kNoFacesToDraw = "No faces to draw";

// "1 face skipped: a vertex index outside its part", "12 faces skipped: …"; empty for none.
inline std::string SkippedFacesText(int skipped) {
    if (skipped <= 0)
        return {};
    return std::to_string(skipped) + (skipped == 1 ? " face" : " faces") +
           " skipped: a vertex index outside its part";
}

// "Texture WALL.TIF not drawn: Unsupported image format": a picture beside the model that
// could not be read, and why.
inline std::string TextureFaultText(const std::string& textureName, const std::string& reason) {
    return "Texture " + textureName + " not drawn: " + reason;
}

// What the Preview window says instead of drawing a model too large for OpenGL's buffers.
inline std::string TooLargeToDrawText(std::uint64_t corners) {
    return "Too large to draw: " + std::to_string(corners / 3) +
           " faces, more than OpenGL takes in one buffer";
}

} // namespace quorvel
