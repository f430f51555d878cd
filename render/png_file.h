// PNG files: written by a small encoder of our own, so that pictures can be saved wherever the
// renderer builds; read through libpng where the build has it, for the textures of models.
#pragma once

#include <optional>
#include <string>

#include "render/image.h"

namespace quorvel {

// The whole PNG file of image: 8-bit RGBA, not interlaced, its data in uncompressed deflate
// blocks (a picture of a few hundred pixels across needs no more).
std::string EncodePng(const RgbaImage& image);

// Whether this build can read PNG textures.
bool CanReadPng();

// The picture in the PNG file at path (UTF-8), as RGBA, or nothing when it is no PNG file this
// build can read, or larger than mostPixels.
std::optional<RgbaImage> ReadPng(const std::string& path, std::size_t mostPixels);

} // namespace quorvel
