// PNG files: written and read through libpng where the build has it; elsewhere written by a
// small encoder of our own, so that pictures can be saved wherever the renderer builds.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "render/image.h"

namespace quorvel {

// The whole PNG file of image: 8-bit RGBA, not interlaced, compressed by libpng where the build
// has it, else StoredPng's.
std::string EncodePng(const RgbaImage& image);

// The same picture with its data in uncompressed deflate blocks, which any build can write.
std::string StoredPng(const RgbaImage& image);

// Whether this build can read PNG textures.
bool CanReadPng();

// The picture in the PNG file at path (UTF-8), as RGBA, or nothing when it is no PNG file this
// build can read, or larger than mostPixels.
std::optional<RgbaImage> ReadPng(const std::string& path, std::size_t mostPixels);

// The same for the bytes of a PNG file held in memory.
std::optional<RgbaImage> DecodePng(std::string_view bytes, std::size_t mostPixels);

} // namespace quorvel
