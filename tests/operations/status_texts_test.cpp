// What the main window says Save will write, and what the last save wrote.
#include "operations/status_texts.h"

#include <gtest/gtest.h>

namespace quorvel {
namespace {

// The bump naming appears in neither text, so changing it alone leaves both as they were. The
// button names the version only; the face type is told in the status text.
TEST(StatusTexts, SayTheVersionAndTheFaceTypeOfTheOutput) {
    using V = OutputVersion;
    using B = BumpNaming;
    using F = FaceType;
    const struct {
        WriteOptions options;
        const char* button;
        const char* status;
    } cases[] = {
        {{V::V4a, B::NoBump, F::Normalized},
         "Saves as SMF v4a (Preferences)",
         "Output: SMF v4a, normalised faces"},
        {{V::V4, B::NoBump, F::Unchanged},
         "Saves as SMF v4 (Preferences)",
         "Output: SMF v4, unchanged faces"},
        {{V::V3, B::WithBump, F::Unchanged},
         "Saves as SMF v3 (Preferences)",
         "Output: SMF v3, unchanged faces"},
        {{V::V2, B::WithBump, F::Normalized},
         "Saves as SMF v2 (Preferences)",
         "Output: SMF v2, normalised faces"},
        {{V::Bin, B::NoBump, F::Unchanged},
         "Saves as SMF Bin (Preferences)",
         "Output: SMF Bin, unchanged faces"},
    };
    // Both texts are made from the same options, so the version they name has to agree.
    for (const auto& c : cases) {
        EXPECT_EQ(SaveButtonText(c.options), c.button);
        EXPECT_EQ(OutputStatusText(c.options), c.status);
    }
}

// One file is told by name, several by their number, and no file gives an empty text. The text
// ends at "in" and names no folder itself.
TEST(StatusTexts, ASaveTellsTheFileOrHowMany) {
    EXPECT_EQ(SavedStatusText({}), "");
    EXPECT_EQ(SavedStatusText({"Newrobot.smf"}), "Saved Newrobot.smf in");
    EXPECT_EQ(SavedStatusText({"a01.smf", "a02.smf"}), "Saved 2 files in");
}

} // namespace
} // namespace quorvel
