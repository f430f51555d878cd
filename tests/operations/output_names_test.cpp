#include "operations/output_names.h"

#include <gtest/gtest.h>

namespace quorvel {
namespace {

const std::optional<std::string> kRefused = std::nullopt;

TEST(OutputNames, Format) {
    EXPECT_EQ(FormatOutputName("My Barrel.smf"), "NewMyBarrel.smf");
    EXPECT_EQ(FormatOutputName("barrel.SMF"), "Newbarrel.SMF");
    EXPECT_EQ(FormatOutputName("barrel.txt"), "Newbarrel.txt.smf");
    EXPECT_EQ(FormatOutputName("*.SMF"), kRefused);
    EXPECT_EQ(FormatOutputName(""), kRefused);
    EXPECT_EQ(FormatOutputName("*.smf"), "New*.smf"); // the refusal compares case-sensitively
}

TEST(OutputNames, SplitBaseNames) {
    EXPECT_EQ(SplitBaseName("My Frame.SMF"), "MyFrame");
    EXPECT_EQ(SplitBaseName("a.smf.smf"), "a.smf");
    EXPECT_EQ(SplitBaseName("Arm L.smf"), "ArmL");
    EXPECT_EQ(SplitBaseName("NewFile"), "NewFile");
    EXPECT_EQ(SplitBaseName("*.smf"), "*");
    EXPECT_EQ(SplitBaseName("*.SMF"), kRefused);
    EXPECT_EQ(SplitBaseName(""), kRefused);
}

TEST(OutputNames, JoinedNames) {
    EXPECT_EQ(JoinedOutputName("walk"), "walk.SMF");
    EXPECT_EQ(JoinedOutputName("walk.smf"), "walk.smf");
    EXPECT_EQ(JoinedOutputName("my walk"), "mywalk.SMF");
    EXPECT_EQ(JoinedOutputName("   "), ".SMF");
    EXPECT_EQ(JoinedOutputName("*.SMF"), kRefused);
    EXPECT_EQ(JoinedOutputName(""), kRefused);
}

TEST(OutputNames, NumbersAndSafeNames) {
    EXPECT_EQ(FileNumber(1), "01");
    EXPECT_EQ(FileNumber(9), "09");
    EXPECT_EQ(FileNumber(99), "99");
    EXPECT_EQ(FileNumber(100), "100");
    EXPECT_EQ(SafeFileName("Arm L"), "Arm L");
    EXPECT_EQ(SafeFileName("../../etc/x"), ".._.._etc_x");
    EXPECT_EQ(SafeFileName("a\\b:c*d?e\"f<g>h|i"), "a_b_c_d_e_f_g_h_i");
    EXPECT_EQ(SafeFileName(std::string("tab\there\x7f", 9)), "tab_here_");
    EXPECT_EQ(SafeFileName("K\xc3\xb6rper"), "K\xc3\xb6rper"); // other bytes are left alone
}

} // namespace
} // namespace quorvel
