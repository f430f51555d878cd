// Images that model files carry inside themselves, as PNG files of their own.
#pragma once

#include <optional>
#include <string>
#include <string_view>

struct aiTexture;

namespace quorvel {

// The image as the bytes of a PNG file: a PNG as it is, any other format stb_image reads
// (JPEG, BMP, TGA ...) or assimp's own texels decoded and encoded anew; nothing when it cannot
// be decoded.
std::optional<std::string> EmbeddedPng(const aiTexture& texture);

// What a glTF file may carry as an image: "image/png" or "image/jpeg" by the bytes' own
// signature; empty text for anything else.
std::string_view ImageMimeType(std::string_view bytes);

} // namespace quorvel
