// The main window's measures in twips (1/1440 inch).
#pragma once

#include <array>

namespace quorvel {

// The toolbar styles: 0 Icons, 1 Text, 2 Icons & Text, 3 No Toolbar.
inline constexpr int kToolbarStyles = 4;
// The modes: 0 Format, 1 Ani-rip, 2 Ani-mate, 3 Part-strip, 4 Part-mate.
inline constexpr int kModes = 5;
inline constexpr std::array<const char*, kModes> kModeNames{"Format", "Ani-rip", "Ani-mate", "Part-strip",
                                                            "Part-mate"};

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

// The outer measures include what the window system draws around our client area, a caption
// of 18 pixels and a fixed border of 3 on each side at the design's scale, and the menu bar of
// 19 pixels; the platform draws its own, and only the client area under the menu bar is ours.
// That area holds the panel with its left margin on both sides (the outer width minus a real
// border could not hold the 4095-twip panel at 40), and the height that is left.
inline constexpr int kCaptionAndBorders = (18 + 2 * 3) * 15;
inline constexpr int kMenuBarTwips = 19 * 15;
inline constexpr int kClientWidth = kPanelLeft + kPanelWidth + kPanelLeft;
inline constexpr int ClientHeight(int windowHeightTwips) {
    return windowHeightTwips - kCaptionAndBorders - kMenuBarTwips;
}

// The five toolbar buttons share the client width; each shows an image of 48 pixels at the
// design's scale, which grows with the window as the rest does.
inline constexpr int kToolbarButtonWidth = kClientWidth / kModes;
inline constexpr int kToolbarImage = 48 * 15;

} // namespace quorvel
