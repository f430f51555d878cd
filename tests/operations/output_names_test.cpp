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

TEST(OutputNames, Numbers) {
    EXPECT_EQ(FileNumber(1), "01");
    EXPECT_EQ(FileNumber(9), "09");
    EXPECT_EQ(FileNumber(99), "99");
    EXPECT_EQ(FileNumber(100), "100");
}

TEST(OutputNames, NamesFromAModelNeverChooseAFolder) {
    using namespace std::string_literals;
    const struct {
        std::string name, safe;
    } cases[] = {
        {"../../x", ".._.._x"},
        {"/abs/x", "_abs_x"},
        {"a\\b:c*d?e\"f<g>h|i", "a_b_c_d_e_f_g_h_i"},
        {"a\0b"s, "a_b"}, // a NUL must not cut the name
        {"tab\there\x7f", "tab_here_"},
        {".", "_"},
        {"..", "_"},
        {"...", "_"},
        {"name. ", "name__"},
        {"con", "_con"},
        {"Com1.txt", "_Com1.txt"},
        {"lpt9", "_lpt9"},
        {"NUL.tar.gz", "_NUL.tar.gz"},
        {"aux.", "aux_"}, // no longer a device name once its dot is gone
        {"COM10", "COM10"},
        {"COM0", "COM0"},
        {"CONSOLE", "CONSOLE"},
        {"icon", "icon"},
        {"Arm L", "Arm L"},
        {".hidden", ".hidden"},
        {"v1.2", "v1.2"},
        {"K\xc3\xb6rper", "K\xc3\xb6rper"}, // other bytes are left alone
        {"", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(SafeFileName(c.name), c.safe) << c.name;
}

} // namespace
} // namespace quorvel
