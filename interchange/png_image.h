// Images that model files carry inside themselves, as PNG files of their own.
#pragma once

#include <optional>
#include <string>

struct aiTexture;

namespace quorvel {

// The image as the bytes of a PNG file: a PNG as it is, JPEG, BMP or TGA, or assimp's own
// texels decoded and encoded anew; nothing when it cannot be decoded or is larger than a
// texture the preview would show.
std::optional<std::string> EmbeddedPng(const aiTexture& texture);

} // namespace quorvel
