/*
 * Holds CleanPartName to pairs of input and wanted output: commas, quotes and control characters
 * become underscores, outer spaces go, a name that reads wholly as a number gets a leading
 * underscore, and an empty result becomes "Part" unless the second argument gives another
 * fallback.
 */
#include "interchange/scene_names.h"

#include <gtest/gtest.h>

namespace quorvel {
namespace {

struct NameCase {
    std::string in;
    std::string out;
};

class CleanPartNames : public ::testing::TestWithParam<NameCase> {};

TEST_P(CleanPartNames, HoldOnlyWhatReadsBackAsTheSameName) {
    EXPECT_EQ(CleanPartName(GetParam().in), GetParam().out);
}

// The explicit length of 12 keeps the NUL inside the string; without it the name would end at
// "Crate".
INSTANTIATE_TEST_SUITE_P(Cases, CleanPartNames,
                         ::testing::Values(NameCase{"Crate", "Crate"}, NameCase{"Left Arm", "Left Arm"},
                                           NameCase{"a,b", "a_b"}, NameCase{"say \"hi\"", "say _hi_"},
                                           NameCase{std::string("Crate\0\1Model", 12), "Crate__Model"},
                                           NameCase{"  padded  ", "padded"}, NameCase{"", "Part"},
                                           NameCase{"   ", "Part"}, NameCase{"12", "_12"}, NameCase{"1e5", "_1e5"},
                                           NameCase{"-0.5", "_-0.5"}, NameCase{"v1", "v1"}, NameCase{"12b", "12b"}));

TEST(CleanTextureNames, KeepAnEmptyNameEmpty) {
    EXPECT_EQ(CleanPartName("", ""), "");
    EXPECT_EQ(CleanPartName("wood.png", ""), "wood.png");
}

} // namespace
} // namespace quorvel
