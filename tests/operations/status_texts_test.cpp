// What the main window says Save will write, and what the last save wrote.
#include "operations/status_texts.h"

#include <gtest/gtest.h>

namespace quorvel {
namespace {

TEST(StatusTexts, SayTheVersionAndTheFaceTypeOfTheOutput) {
    const struct {
        WriteOptions options;
        const char* button;
        const char* status;
    } cases[] = {
        {{5, 1, 0}, "Saves as SMF v4a (Preferences)", "Output: SMF v4a, normalised faces"},
        {{4, 1, 1}, "Saves as SMF v4 (Preferences)", "Output: SMF v4, unchanged faces"},
        {{3, 0, 1}, "Saves as SMF v3 (Preferences)", "Output: SMF v3, unchanged faces"},
        {{2, 0, 0}, "Saves as SMF v2 (Preferences)", "Output: SMF v2, normalised faces"},
        {{1, 1, 1}, "Saves as SMF Bin (Preferences)", "Output: SMF Bin, unchanged faces"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(SaveButtonText(c.options), c.button);
        EXPECT_EQ(OutputStatusText(c.options), c.status);
    }
}

TEST(StatusTexts, ASaveTellsTheFileOrHowMany) {
    EXPECT_EQ(SavedStatusText({}), "");
    EXPECT_EQ(SavedStatusText({"Newrobot.smf"}), "Saved Newrobot.smf in");
    EXPECT_EQ(SavedStatusText({"a01.smf", "a02.smf"}), "Saved 2 files in");
}

} // namespace
} // namespace quorvel
