#include "render/texture_file.h"

#include <climits>
#include <cstring>
#include <string_view>

#include "io/file_bytes.h"
#include "render/png_file.h"

#ifdef QUORVEL_HAVE_STB
// The decoders compiled here and kept to this file, so that they never meet the copy of the
// library that other parts of the program link.
#define STB_IMAGE_STATIC
#define STB_IMAGE_IMPLEMENTATION
#define STBI_NO_STDIO
#define STBI_ONLY_JPEG
#define STBI_ONLY_BMP
#define STBI_ONLY_TGA
#define STBI_ONLY_PNG
#include <stb_image.h>
#endif

namespace quorvel {

namespace {

constexpr std::string_view kPngSignature("\x89PNG\r\n\x1a\n", 8);

#ifdef QUORVEL_HAVE_STB

std::optional<RgbaImage> Decoded(std::string_view bytes, std::size_t mostPixels) {
    if (bytes.size() > static_cast<std::size_t>(INT_MAX))
        return std::nullopt;
    const auto* data = reinterpret_cast<const stbi_uc*>(bytes.data());
    const int length = static_cast<int>(bytes.size());
    int width = 0;
    int height = 0;
    int channels = 0;
    // The size first, from the header alone, so that a huge picture costs no memory.
    if (stbi_info_from_memory(data, length, &width, &height, &channels) == 0 || width <= 0 || height <= 0 ||
        static_cast<std::size_t>(width) * static_cast<std::size_t>(height) > mostPixels)
        return std::nullopt;
    stbi_uc* pixels = stbi_load_from_memory(data, length, &width, &height, &channels, 4);
    if (pixels == nullptr)
        return std::nullopt;
    RgbaImage image;
    image.width = width;
    image.height = height;
    const std::size_t bytesOut = static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4;
    image.pixels.assign(pixels, pixels + bytesOut);
    stbi_image_free(pixels);
    return image;
}

#else

std::optional<RgbaImage> Decoded(std::string_view /*bytes*/, std::size_t /*mostPixels*/) {
    return std::nullopt;
}

#endif

} // namespace

bool CanReadTextures() {
#ifdef QUORVEL_HAVE_STB
    return true;
#else
    return CanReadPng();
#endif
}

std::optional<RgbaImage> ReadTexture(const std::string& path, std::size_t mostPixels) {
    FileBytes bytes;
    if (!bytes.Read(path))
        return std::nullopt;
    // PNG goes to libpng where the build has it: the better guarded of the two decoders.
    if (bytes.view().starts_with(kPngSignature) && CanReadPng())
        return DecodePng(bytes.view(), mostPixels);
    return Decoded(bytes.view(), mostPixels);
}

} // namespace quorvel
