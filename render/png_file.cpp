/*
 * Turns pictures into PNG bytes and back. StoredPng needs no library: it lays out the rows, wraps
 * them in an uncompressed zlib stream and frames that in chunks. EncodePng prefers libpng where
 * the build has it and falls back on StoredPng when the picture is empty, its pixels are too few
 * or libpng fails. Reading needs libpng: without it DecodePng gives nothing, which CanReadPng
 * tells beforehand.
 */
#include "render/png_file.h"

#include <algorithm>
#include <array>
#include <cstring>

#include "io/file_bytes.h"

#ifdef QUORVEL_HAVE_LIBPNG
#include <png.h>
#endif

namespace quorvel {

namespace {

// Made once, on first use, even when several threads call. Entry n is what eight single-bit steps
// make of the byte n, so Crc can go a byte at a time.
const std::array<std::uint32_t, 256>& CrcTable() {
    static const std::array<std::uint32_t, 256> table = [] {
        std::array<std::uint32_t, 256> made{};
        for (std::uint32_t n = 0; n < 256; ++n) {
            std::uint32_t c = n;
            for (int k = 0; k < 8; ++k)
                c = (c & 1U) != 0 ? 0xEDB88320U ^ (c >> 1U) : c >> 1U;
            made[n] = c;
        }
        return made;
    }();
    return table;
}

std::uint32_t Crc(std::string_view bytes) {
    std::uint32_t c = 0xFFFFFFFFU;
    for (const char byte : bytes)
        c = CrcTable()[(c ^ static_cast<std::uint8_t>(byte)) & 0xFFU] ^ (c >> 8U);
    return c ^ 0xFFFFFFFFU;
}

void PutBigEndian(std::string& out, std::uint32_t value) {
    for (int shift = 24; shift >= 0; shift -= 8)
        out.push_back(static_cast<char>((value >> static_cast<unsigned>(shift)) & 0xFFU));
}

// A chunk: length, type, data, and the CRC of type and data.
void PutChunk(std::string& out, const char (&type)[5], std::string_view data) {
    // The length counts the data alone, while the CRC covers the type as well, so typeAt is taken
    // after the length is written.
    PutBigEndian(out, static_cast<std::uint32_t>(data.size()));
    const std::size_t typeAt = out.size();
    out.append(type, 4);
    out.append(data);
    PutBigEndian(out, Crc(std::string_view(out).substr(typeAt)));
}

// A zlib stream of stored deflate blocks.
std::string Stored(std::string_view raw) {
    constexpr std::size_t kMostPerBlock = 65535;
    std::string out;
    // Five bytes of header for each full block; the 16 cover the zlib header, the last block's
    // header and the checksum, 11 bytes together.
    out.reserve(raw.size() + raw.size() / kMostPerBlock * 5 + 16);
    out.push_back(static_cast<char>(0x78));
    out.push_back(static_cast<char>(0x01));
    std::size_t at = 0;
    // Runs at least once, so that empty input still gets its final block. 70000 bytes give blocks
    // of 65535 and 4465, and only the second is marked last.
    do {
        const std::size_t length = std::min(kMostPerBlock, raw.size() - at);
        const bool last = at + length == raw.size();
        out.push_back(static_cast<char>(last ? 1 : 0));
        const auto length16 = static_cast<std::uint16_t>(length);
        // The length and its complement go low byte first, unlike a chunk's numbers: 4465 is
        // 0x1171, written 71 11 8E EE.
        const auto complement = static_cast<std::uint16_t>(~length16);
        for (const std::uint16_t value : {length16, complement}) {
            out.push_back(static_cast<char>(value & 0xFFU));
            out.push_back(static_cast<char>(value >> 8U));
        }
        out.append(raw.substr(at, length));
        at += length;
    } while (at < raw.size());
    // Adler-32 of the raw bytes, summed in runs short enough not to overflow.
    std::uint32_t a = 1;
    std::uint32_t b = 0;
    // 5552 is the most bytes, even if all are 255, that b can take in 32 bits before it must be
    // reduced.
    for (std::size_t from = 0; from < raw.size(); from += 5552) {
        for (const char byte : raw.substr(from, 5552)) {
            a += static_cast<std::uint8_t>(byte);
            b += a;
        }
        a %= 65521U;
        b %= 65521U;
    }
    PutBigEndian(out, (b << 16U) | a);
    return out;
}

} // namespace

// Negative sizes count as 0. When pixels holds too few bytes nothing is copied, and the picture
// comes out transparent black instead of reading past the end.
std::string StoredPng(const RgbaImage& image) {
    const auto width = static_cast<std::size_t>(std::max(image.width, 0));
    const auto height = static_cast<std::size_t>(std::max(image.height, 0));
    const std::size_t row = width * 4;
    // Each row starts with its filter, 0: the bytes as they are.
    std::string raw(height * (row + 1), '\0');
    // A row takes one byte more in raw than in pixels: at width 2, row 1 starts at byte 9 and its
    // pixels at 10.
    for (std::size_t y = 0; y < height && image.pixels.size() >= height * row; ++y)
        std::memcpy(raw.data() + y * (row + 1) + 1, image.pixels.data() + y * row, row);

    std::string png("\x89PNG\r\n\x1a\n", 8);
    std::string header;
    PutBigEndian(header, static_cast<std::uint32_t>(width));
    PutBigEndian(header, static_cast<std::uint32_t>(height));
    header.append({8, 6, 0, 0, 0}); // 8 bits, RGBA, deflate, adaptive filters, not interlaced
    PutChunk(png, "IHDR", header);
    PutChunk(png, "IDAT", Stored(raw));
    PutChunk(png, "IEND", {});
    return png;
}

#ifdef QUORVEL_HAVE_LIBPNG

std::string EncodePng(const RgbaImage& image) {
    // libpng gets a bare pointer and cannot know how many bytes lie behind it, so the length is
    // checked here.
    if (image.Empty() || image.pixels.size() < static_cast<std::size_t>(image.width) *
                                                   static_cast<std::size_t>(image.height) * 4)
        return StoredPng(image);
    png_image png{};
    png.version = PNG_IMAGE_VERSION;
    png.width = static_cast<png_uint_32>(image.width);
    png.height = static_cast<png_uint_32>(image.height);
    png.format = PNG_FORMAT_RGBA;
    // Fast: no row filters and a quick zlib level. On pictures of a model against a transparent
    // background that is smaller as well as three times quicker than libpng's best (the render
    // bench's EncodePng).
    png.flags = PNG_IMAGE_FLAG_FAST;
    // Asked for its size first, then written into a buffer of that size.
    png_alloc_size_t size = 0;
    if (png_image_write_get_memory_size(png, size, 0, image.pixels.data(), 0, nullptr) == 0) {
        png_image_free(&png);
        return StoredPng(image);
    }
    std::string out(size, '\0');
    if (png_image_write_to_memory(&png, out.data(), &size, 0, image.pixels.data(), 0, nullptr) == 0) {
        png_image_free(&png);
        return StoredPng(image);
    }
    out.resize(size);
    return out;
}

bool CanReadPng() {
    return true;
}

// mostPixels is held against the size in the header before memory is taken, since a small file can
// declare a huge picture: 20000x20000 would need 1.6 GB.
std::optional<RgbaImage> DecodePng(std::string_view bytes, std::size_t mostPixels) {
    if (bytes.size() < 8 || png_sig_cmp(reinterpret_cast<png_const_bytep>(bytes.data()), 0, 8) != 0)
        return std::nullopt;
    png_image png{};
    png.version = PNG_IMAGE_VERSION;
    if (png_image_begin_read_from_memory(&png, bytes.data(), bytes.size()) == 0)
        return std::nullopt;
    if (png.width == 0 || png.height == 0 ||
        static_cast<std::size_t>(png.width) * static_cast<std::size_t>(png.height) > mostPixels) {
        png_image_free(&png);
        return std::nullopt;
    }
    // Set before PNG_IMAGE_SIZE, which counts bytes from it; libpng then converts grey, palette
    // and 16-bit pictures to 8-bit RGBA.
    png.format = PNG_FORMAT_RGBA;
    RgbaImage image;
    image.width = static_cast<int>(png.width);
    image.height = static_cast<int>(png.height);
    image.pixels.resize(PNG_IMAGE_SIZE(png));
    if (png_image_finish_read(&png, nullptr, image.pixels.data(), 0, nullptr) == 0) {
        png_image_free(&png);
        return std::nullopt;
    }
    return image;
}

#else

std::string EncodePng(const RgbaImage& image) {
    return StoredPng(image);
}

bool CanReadPng() {
    return false;
}

std::optional<RgbaImage> DecodePng(std::string_view /*bytes*/, std::size_t /*mostPixels*/) {
    return std::nullopt;
}

#endif

// An unreadable file, a broken PNG and one above mostPixels all give nothing, without telling
// which it was.
std::optional<RgbaImage> ReadPng(const std::string& path, std::size_t mostPixels) {
    FileBytes bytes;
    if (!bytes.Read(path))
        return std::nullopt;
    return DecodePng(bytes.view(), mostPixels);
}

} // namespace quorvel
