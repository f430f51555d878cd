// Places and sizes of the windows are designed in twips (1/1440 inch); on screen, 15 twips
// make one logical pixel.
#pragma once

#include <cmath>

namespace quorvel {

inline constexpr int kTwipsPerPixel = 15;

inline int Px(int twips) {
    return static_cast<int>(std::lround(static_cast<double>(twips) / kTwipsPerPixel));
}

} // namespace quorvel
