// Places and sizes of the windows are designed in twips (1/1440 inch), for a window font of
// 8.25 points, 13 pixels high at 15 twips to a pixel. On a larger font a window takes fewer
// twips to a pixel, so that its controls grow with their texts and every place keeps its
// proportions; never more than 15, so that nothing is drawn smaller than designed.
#pragma once

#include <algorithm>
#include <cmath>

namespace quorvel {

inline constexpr double kDesignTwipsPerPixel = 15;
// The window font the places were drawn for: its size in points and its line height in pixels.
inline constexpr double kDesignFontPoints = 8.25;
inline constexpr double kDesignFontHeight = 13;

// A place and size in twips, as the design gives them.
struct TwipsRect {
    int left;
    int top;
    int width;
    int height;
};

// The same in pixels.
struct PixelRect {
    int x;
    int y;
    int width;
    int height;

    bool operator==(const PixelRect&) const = default;
};

// How one window turns its twips into pixels.
class TwipsScale {
public:
    // The design's own 15 twips to a pixel.
    constexpr TwipsScale() = default;
    // Any finer scale; a coarser one than the design's, or none at all, is the design's.
    explicit TwipsScale(double twipsPerPixel)
        : m_twipsPerPixel(twipsPerPixel > 0 ? std::min(twipsPerPixel, kDesignTwipsPerPixel)
                                            : kDesignTwipsPerPixel) {}

    // The scale for a window font whose lines are fontHeight pixels high.
    static TwipsScale ForFontHeight(double fontHeight) {
        return TwipsScale(fontHeight > 0 ? kDesignTwipsPerPixel * kDesignFontHeight / fontHeight
                                         : kDesignTwipsPerPixel);
    }

    // This scale, or the finer one at which a measure of twips holds pixels at least.
    TwipsScale Holding(int twips, double pixels) const {
        if (twips <= 0 || pixels <= 0)
            return *this;
        return TwipsScale(std::min(m_twipsPerPixel, twips / pixels));
    }

    double TwipsPerPixel() const { return m_twipsPerPixel; }

    // A measure in whole pixels, to the nearest.
    int Px(int twips) const { return static_cast<int>(std::lround(twips / m_twipsPerPixel)); }

    // Each edge is rounded on its own, so that controls which touch in twips touch on screen
    // too, and none overlaps its neighbour by a rounding.
    PixelRect Place(const TwipsRect& place) const {
        const int x = Px(place.left);
        const int y = Px(place.top);
        return {x, y, Px(place.left + place.width) - x, Px(place.top + place.height) - y};
    }

private:
    double m_twipsPerPixel = kDesignTwipsPerPixel;
};

} // namespace quorvel
