// A colour for each part of a model, so that neighbouring parts stand apart.
#pragma once

#include <cstddef>

namespace quorvel {

struct Rgb {
    float r = 0, g = 0, b = 0; // 0 to 1
    friend bool operator==(Rgb, Rgb) = default;
};

// The colour of the part at index (from 0). Hues step by the golden angle, so that any run
// of parts gets colours far apart, with the same lightness for all.
Rgb PartColour(std::size_t index);

} // namespace quorvel
