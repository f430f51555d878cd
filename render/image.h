// A picture in memory: 8-bit RGBA with straight (not premultiplied) alpha, top row first.
#pragma once

#include <cstdint>
#include <vector>

namespace quorvel {

struct RgbaImage {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> pixels; // width * height * 4 bytes

    bool Empty() const { return width <= 0 || height <= 0; }
    // The pixel at x, y (from the top left).
    const std::uint8_t* At(int x, int y) const {
        return pixels.data() + (static_cast<std::size_t>(y) * static_cast<std::size_t>(width) +
                                static_cast<std::size_t>(x)) *
                                   4;
    }
};

} // namespace quorvel
