/*
 * Turns a part's index into a hue and converts that to RGB at fixed saturation and value; nothing
 * is stored, so an index gives the same colour every time.
 */
#include "preview/part_colours.h"

#include <cmath>

namespace quorvel {

Rgb PartColour(std::size_t index) {
    constexpr double kGoldenAngle = 137.50776405003785;
    constexpr double kStart = 30.0; // the first part is a warm clay colour
    // Counted in sixths of the colour circle, from 0 to below 6: index 1 gives 167.5 degrees, so
    // about 2.79 and case 2.
    const double hue = std::fmod(kStart + static_cast<double>(index) * kGoldenAngle, 360.0) / 60.0;
    constexpr double kSaturation = 0.45;
    constexpr double kValue = 0.85;
    const double chroma = kValue * kSaturation;
    // The middle channel, between 0 and chroma; for 2.79 it is about 0.303, which makes the colour
    // about (0.47, 0.85, 0.77) once m is added.
    const double x = chroma * (1.0 - std::fabs(std::fmod(hue, 2.0) - 1.0));
    const double m = kValue - chroma;
    double r = 0;
    double g = 0;
    double b = 0;
    switch (static_cast<int>(hue)) {
    case 0:
        r = chroma, g = x;
        break;
    case 1:
        r = x, g = chroma;
        break;
    case 2:
        g = chroma, b = x;
        break;
    case 3:
        g = x, b = chroma;
        break;
    case 4:
        r = x, b = chroma;
        break;
    default:
        r = chroma, b = x;
        break;
    }
    return {static_cast<float>(r + m), static_cast<float>(g + m), static_cast<float>(b + m)};
}

} // namespace quorvel
