#include "render/texture_file.h"

#include <climits>
#include <cstdint>
#include <cstring>
#include <string_view>
#include <vector>

#include "io/file_bytes.h"
#include "render/png_file.h"

#ifdef QUORVEL_HAVE_LIBJPEG
#include <csetjmp>
#include <cstdio> // jpeglib.h wants FILE declared before it
#include <jpeglib.h>
#endif

#ifdef QUORVEL_HAVE_STB
// The decoders compiled here and kept to this file, so that they never meet the copy of the
// library that other parts of the program link. Not its JPEG decoder: a Huffman table that
// claims more codes than it holds makes it write past its tables.
#define STB_IMAGE_STATIC
#define STB_IMAGE_IMPLEMENTATION
#define STBI_NO_STDIO
#define STBI_ONLY_BMP
#define STBI_ONLY_TGA
#define STBI_ONLY_PNG
#include <stb_image.h>
#endif

namespace quorvel {

namespace {

constexpr std::string_view kPngSignature("\x89PNG\r\n\x1a\n", 8);
constexpr std::string_view kJpegSignature("\xFF\xD8\xFF", 3);

#ifdef QUORVEL_HAVE_LIBJPEG

// libjpeg reports a fault by calling error_exit, which must not return: it jumps back to the
// decoder, whose frame holds no object with a destructor for the jump to skip.
struct JpegErrors {
    jpeg_error_mgr manager;
    std::jmp_buf back;
};

[[noreturn]] void JpegFault(j_common_ptr info) {
    std::longjmp(reinterpret_cast<JpegErrors*>(info->err)->back, 1);
}

void JpegQuiet(j_common_ptr /*info*/) {} // a damaged file says nothing on standard error

// The picture's RGB rows into rgb, three bytes a pixel; false for what libjpeg refuses or a
// picture of more than mostPixels. rgb lives in the caller's frame, out of the jump's way.
bool DecodeJpegRgb(const unsigned char* data, unsigned long size, std::size_t mostPixels, int& width, int& height,
                   std::vector<std::uint8_t>& rgb) {
    jpeg_decompress_struct info{};
    JpegErrors errors{};
    info.err = jpeg_std_error(&errors.manager);
    errors.manager.error_exit = JpegFault;
    errors.manager.output_message = JpegQuiet;
    if (setjmp(errors.back) != 0) {
        jpeg_destroy_decompress(&info);
        return false;
    }
    jpeg_create_decompress(&info);
    jpeg_mem_src(&info, data, size);
    if (jpeg_read_header(&info, TRUE) != JPEG_HEADER_OK || info.image_width == 0 || info.image_height == 0 ||
        static_cast<std::size_t>(info.image_width) * info.image_height > mostPixels ||
        info.image_width > static_cast<JDIMENSION>(INT_MAX / 4)) {
        jpeg_destroy_decompress(&info);
        return false;
    }
    info.out_color_space = JCS_RGB; // grey and YCbCr alike; CMYK, which cannot be, is refused
    jpeg_start_decompress(&info);
    if (info.output_components != 3) {
        jpeg_destroy_decompress(&info);
        return false;
    }
    width = static_cast<int>(info.output_width);
    height = static_cast<int>(info.output_height);
    const std::size_t row = static_cast<std::size_t>(width) * 3;
    rgb.resize(row * static_cast<std::size_t>(height));
    while (info.output_scanline < info.output_height) {
        JSAMPROW at = rgb.data() + static_cast<std::size_t>(info.output_scanline) * row;
        jpeg_read_scanlines(&info, &at, 1);
    }
    jpeg_finish_decompress(&info);
    jpeg_destroy_decompress(&info);
    return true;
}

std::optional<RgbaImage> DecodeJpeg(std::string_view bytes, std::size_t mostPixels) {
    if (bytes.size() > ULONG_MAX)
        return std::nullopt;
    std::vector<std::uint8_t> rgb;
    RgbaImage image;
    if (!DecodeJpegRgb(reinterpret_cast<const unsigned char*>(bytes.data()), static_cast<unsigned long>(bytes.size()),
                       mostPixels, image.width, image.height, rgb))
        return std::nullopt;
    const std::size_t pixels = rgb.size() / 3;
    image.pixels.resize(pixels * 4);
    for (std::size_t p = 0; p < pixels; ++p) {
        std::memcpy(image.pixels.data() + p * 4, rgb.data() + p * 3, 3);
        image.pixels[p * 4 + 3] = 255;
    }
    return image;
}

#endif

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

bool CanReadJpeg() {
#ifdef QUORVEL_HAVE_LIBJPEG
    return true;
#else
    return false;
#endif
}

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
    return DecodeTexture(bytes.view(), mostPixels);
}

std::optional<RgbaImage> DecodeTexture(std::string_view bytes, std::size_t mostPixels) {
    // PNG and JPEG go to libpng and libjpeg where the build has them: better guarded against
    // damaged files than stb_image.
    if (bytes.starts_with(kPngSignature) && CanReadPng())
        return DecodePng(bytes, mostPixels);
#ifdef QUORVEL_HAVE_LIBJPEG
    if (bytes.starts_with(kJpegSignature))
        return DecodeJpeg(bytes, mostPixels);
#endif
    return Decoded(bytes, mostPixels);
}

} // namespace quorvel
