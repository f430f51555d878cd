#include "interchange/png_image.h"

#include <cstring>
#include <vector>

#include <assimp/texture.h>
#include <stb/stb_image.h>
#include <stb/stb_image_write.h>

namespace quorvel {

namespace {

constexpr std::string_view kPngSignature = "\x89PNG\r\n\x1a\n";

std::optional<std::string> EncodePng(const unsigned char* rgba, int width, int height) {
    std::string png;
    const auto append = [](void* context, void* data, int size) {
        static_cast<std::string*>(context)->append(static_cast<const char*>(data), static_cast<std::size_t>(size));
    };
    if (stbi_write_png_to_func(append, &png, width, height, 4, rgba, width * 4) == 0)
        return std::nullopt;
    return png;
}

} // namespace

std::optional<std::string> EmbeddedPng(const aiTexture& texture) {
    if (texture.mHeight == 0) { // compressed: mWidth bytes of a file in its own format
        const std::string_view bytes(reinterpret_cast<const char*>(texture.pcData), texture.mWidth);
        if (bytes.starts_with(kPngSignature))
            return std::string(bytes);
        int width = 0;
        int height = 0;
        int channels = 0;
        unsigned char* pixels = stbi_load_from_memory(reinterpret_cast<const unsigned char*>(bytes.data()),
                                                      static_cast<int>(bytes.size()), &width, &height, &channels, 4);
        if (pixels == nullptr)
            return std::nullopt;
        std::optional<std::string> png = EncodePng(pixels, width, height);
        stbi_image_free(pixels);
        return png;
    }
    // assimp's texels are BGRA.
    const std::size_t count = static_cast<std::size_t>(texture.mWidth) * texture.mHeight;
    std::vector<unsigned char> rgba(count * 4);
    for (std::size_t i = 0; i < count; ++i) {
        const aiTexel& texel = texture.pcData[i];
        rgba[i * 4 + 0] = texel.r;
        rgba[i * 4 + 1] = texel.g;
        rgba[i * 4 + 2] = texel.b;
        rgba[i * 4 + 3] = texel.a;
    }
    return EncodePng(rgba.data(), static_cast<int>(texture.mWidth), static_cast<int>(texture.mHeight));
}

} // namespace quorvel
