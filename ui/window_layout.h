// The main window's measures in twips (1/1440 inch) and their pixel equivalents.
#pragma once

#include <array>
#include <cmath>
#include <cstdint>

#include "platform/twips.h"

namespace quorvel {

// The toolbar styles: 0 Icons, 1 Text, 2 Icons & Text, 3 No Toolbar.
inline constexpr int kToolbarStyles = 4;
// The modes: 0 Format, 1 Ani-rip, 2 Ani-mate, 3 Part-strip, 4 Part-mate.
inline constexpr int kModes = 5;

struct StyleLayout {
    int panelTop;     // twips, measured from the top of the area under the menu bar
    int windowHeight; // twips, outer measure: title bar, menu bar and borders included
};
inline constexpr std::array<StyleLayout, kToolbarStyles> kStyleLayouts{{
    {880, 5545},  // Icons
    {1080, 5745}, // Text
    {1080, 5745}, // Icons & Text
    {0, 4670},    // No Toolbar
}};

inline constexpr int kWindowWidth = 4185; // twips, outer measure
inline constexpr int kPanelLeft = 40;
inline constexpr int kPanelWidth = 4095;
inline constexpr int kPanelHeight = 3975;

// Where the panels wait, hidden, while another mode is shown (left, top in twips).
struct TwipsPoint {
    int left;
    int top;
};
inline constexpr std::array<TwipsPoint, kModes> kRestPlaces{
    {{120, 6500}, {5200, 1200}, {9500, 1200}, {5200, 6500}, {9500, 6500}}};

// The outer measures include what the window system draws around our client area: a caption
// of 18 pixels and a fixed border of 3 on each side. With the menu bar's 19 pixels that leaves
// the panel a margin of 3 pixels at the bottom, as at its left.
inline constexpr int kCaptionAndBorders = (18 + 2 * 3) * kTwipsPerPixel;
inline constexpr int kMenuBarTwips = 19 * kTwipsPerPixel;

// The area under the menu bar, in pixels. Its width holds the panel with its left margin on
// both sides: the outer width minus a real border could not hold the 4095-twip panel at 40.
inline int ClientWidthPx() {
    return Px(kPanelLeft) + Px(kPanelWidth) + Px(kPanelLeft);
}
inline int ClientHeightPx(int windowHeightTwips) {
    return Px(windowHeightTwips - kCaptionAndBorders - kMenuBarTwips);
}

} // namespace quorvel
