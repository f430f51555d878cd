// The pictures that parts name as their textures, read from the files beside a model.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "render/image.h"

namespace quorvel {

// Whether this build reads texture files at all (PNG, BMP and TGA where it does).
bool CanReadTextures();
// Whether it reads JPEG textures too: only through libjpeg.
bool CanReadJpeg();

// The picture in the file at path (UTF-8) as RGBA, the kind of file told by its content rather
// than its name: PNG, JPEG, BMP or TGA. Nothing when it is none of them (or a JPEG file where
// the build cannot read them), cannot be decoded, or has more than mostPixels pixels; the part
// then shows its colour.
std::optional<RgbaImage> ReadTexture(const std::string& path, std::size_t mostPixels);
// The same for a file's bytes already in memory.
std::optional<RgbaImage> DecodeTexture(std::string_view bytes, std::size_t mostPixels);

} // namespace quorvel
