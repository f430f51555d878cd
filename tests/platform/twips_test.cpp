// How a window turns its twips into pixels.
#include <gtest/gtest.h>

#include "platform/twips.h"

namespace quorvel {
namespace {

// Fewer twips to a pixel draw larger. A font 13 pixels high gives 15, and the others follow as 15
// * 13 / height: 26 gives 7.5. A height of 10 would give 19.5 and is held at 15, as are zero and
// negative heights.
TEST(TwipsScale, FollowsTheFontsHeightButNeverDrawsSmallerThanDesigned) {
    struct Case {
        double fontHeight;
        double twipsPerPixel;
    };
    for (const Case& c :
         {Case{13, 15}, Case{26, 7.5}, Case{19.5, 10}, Case{10, 15}, Case{0, 15}, Case{-3, 15}})
        EXPECT_DOUBLE_EQ(TwipsScale::ForFontHeight(c.fontHeight).TwipsPerPixel(), c.twipsPerPixel)
            << "font " << c.fontHeight << " pixels high";
    // The constructor keeps the same upper limit of 15.
    EXPECT_DOUBLE_EQ(TwipsScale(40).TwipsPerPixel(), 15);
    EXPECT_DOUBLE_EQ(TwipsScale().TwipsPerPixel(), 15);
}

TEST(TwipsScale, HoldingGivesRoomOnlyWhereItIsShort) {
    const TwipsScale scale(12);
    EXPECT_DOUBLE_EQ(scale.Holding(1200, 100).TwipsPerPixel(), 12) << "100 pixels fit already";
    // At 12 twips to a pixel 1200 twips take 100 pixels; 120 are needed, so the scale becomes 1200
    // / 120 = 10.
    EXPECT_DOUBLE_EQ(scale.Holding(1200, 120).TwipsPerPixel(), 10);
    EXPECT_DOUBLE_EQ(scale.Holding(0, 120).TwipsPerPixel(), 12);
    EXPECT_DOUBLE_EQ(scale.Holding(1200, 0).TwipsPerPixel(), 12);
}

// At 13.7 a height of 480 twips is about 35.04 pixels, so rounding heights by themselves could
// open gaps or overlaps; the shared edge must round to one pixel.
TEST(TwipsScale, TouchingPlacesStayTouchingAndNeverOverlap) {
    const TwipsScale scale(13.7);
    // The list panel's buttons stand 480 twips apart and are as high.
    for (int top = 240; top < 2400; top += 480) {
        const PixelRect upper = scale.Place({2280, top, 1215, 480});
        const PixelRect lower = scale.Place({2280, top + 480, 1215, 480});
        EXPECT_EQ(upper.y + upper.height, lower.y) << "at " << top;
    }
    // The left edge 40 / 15 rounds to 3 and the right edge 4135 / 15 to 276, hence a width of 273.
    EXPECT_EQ(TwipsScale().Place({40, 1080, 4095, 3975}), (PixelRect{3, 72, 273, 265}));
}

} // namespace
} // namespace quorvel
