// What the Preview window says when it has nothing to draw, and of faces it left out.
#pragma once

#include <cstddef>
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

// What the Preview window says of pictures it left out to stay within its memory for textures:
// "1 texture not shown (over the preview's 256 MiB for textures): its parts in their colour";
// empty for none.
inline std::string TexturesLeftOutText(std::size_t leftOut) {
    if (leftOut == 0)
        return {};
    return std::to_string(leftOut) + (leftOut == 1 ? " texture" : " textures") +
           " not shown (over the preview's 256 MiB for textures): " + (leftOut == 1 ? "its" : "their") +
           " parts in their colour";
}

} // namespace quorvel
