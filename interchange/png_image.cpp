#include "interchange/png_image.h"

#include <cstddef>
#include <string_view>

#include <assimp/texture.h>

#include "render/png_file.h"
#include "render/texture_file.h"

namespace quorvel {

namespace {

constexpr std::string_view kPngSignature("\x89PNG\r\n\x1a\n", 8);

// As many pixels as the preview keeps for one texture (256 MiB of RGBA): a larger embedded
// picture would only be refused there, after costing its memory here.
constexpr std::size_t kMostPixels = std::size_t{1} << 26U;

} // namespace

std::optional<std::string> EmbeddedPng(const aiTexture& texture) {
    if (texture.mHeight == 0) { // compressed: mWidth bytes of a file in its own format
        const std::string_view bytes(reinterpret_cast<const char*>(texture.pcData), texture.mWidth);
        if (bytes.starts_with(kPngSignature))
            return std::string(bytes);
        // Through the program's guarded decoders: stb_image's JPEG decoder writes past its
        // tables on a Huffman table that claims more codes than it holds.
        std::optional<RgbaImage> image = DecodeTexture(bytes, kMostPixels);
        if (!image)
            return std::nullopt;
        return EncodePng(*image);
    }
    const std::size_t count = std::size_t{texture.mWidth} * texture.mHeight;
    if (count > kMostPixels)
        return std::nullopt;
    RgbaImage image;
    image.width = static_cast<int>(texture.mWidth);
    image.height = static_cast<int>(texture.mHeight);
    image.pixels.resize(count * 4);
    // assimp's texels are BGRA.
    for (std::size_t i = 0; i < count; ++i) {
        const aiTexel& texel = texture.pcData[i];
        image.pixels[i * 4 + 0] = texel.r;
        image.pixels[i * 4 + 1] = texel.g;
        image.pixels[i * 4 + 2] = texel.b;
        image.pixels[i * 4 + 3] = texel.a;
    }
    return EncodePng(image);
}

} // namespace quorvel
