/*
 * Checks the functions that turn typed names and part names into output file names, using tables
 * of literal inputs without touching the disk. The functions for typed names answer with an
 * optional, empty when the name is refused. WindowsNameFault works the other way round: its empty
 * optional means that the name has no fault. SafeFileName refuses nothing and replaces what it
 * cannot keep.
 */
#include "operations/output_names.h"

#include <gtest/gtest.h>

namespace quorvel {
namespace {

// A comparison with this holds only when no name came back; an empty string would fail it.
const std::optional<std::string> kRefused = std::nullopt;

// Spaces go, "New" goes in front, and ".smf" is added unless the name already ends in it in either
// letter case. An extension that is there keeps its case.
TEST(OutputNames, Format) {
    EXPECT_EQ(FormatOutputName("My Barrel.smf"), "NewMyBarrel.smf");
    EXPECT_EQ(FormatOutputName("barrel.SMF"), "Newbarrel.SMF");
    EXPECT_EQ(FormatOutputName("barrel.txt"), "Newbarrel.txt.smf");
    EXPECT_EQ(FormatOutputName("*.SMF"), kRefused);
    EXPECT_EQ(FormatOutputName(""), kRefused);
    EXPECT_EQ(FormatOutputName("*.smf"), "New*.smf"); // the refusal compares case-sensitively
}

// Only one extension is taken off, so "a.smf.smf" keeps its first.
TEST(OutputNames, SplitBaseNames) {
    EXPECT_EQ(SplitBaseName("My Frame.SMF"), "MyFrame");
    EXPECT_EQ(SplitBaseName("a.smf.smf"), "a.smf");
    EXPECT_EQ(SplitBaseName("Arm L.smf"), "ArmL");
    EXPECT_EQ(SplitBaseName("NewFile"), "NewFile");
    EXPECT_EQ(SplitBaseName("*.smf"), "*");
    EXPECT_EQ(SplitBaseName("*.SMF"), kRefused);
    EXPECT_EQ(SplitBaseName(""), kRefused);
}

// The extension added here is upper case, unlike the one Format adds. Emptiness is judged on the
// text as typed: three spaces are not refused, and only ".SMF" is left of them.
TEST(OutputNames, JoinedNames) {
    EXPECT_EQ(JoinedOutputName("walk"), "walk.SMF");
    EXPECT_EQ(JoinedOutputName("walk.smf"), "walk.smf");
    EXPECT_EQ(JoinedOutputName("my walk"), "mywalk.SMF");
    EXPECT_EQ(JoinedOutputName("   "), ".SMF");
    EXPECT_EQ(JoinedOutputName("*.SMF"), kRefused);
    EXPECT_EQ(JoinedOutputName(""), kRefused);
}

// Two digits are a minimum, not a fixed width, so 100 keeps its three.
TEST(OutputNames, Numbers) {
    EXPECT_EQ(FileNumber(1), "01");
    EXPECT_EQ(FileNumber(9), "09");
    EXPECT_EQ(FileNumber(99), "99");
    EXPECT_EQ(FileNumber(100), "100");
}

TEST(OutputNames, NamesFromAModelNeverChooseAFolder) {
    using namespace std::string_literals;
    // The name is a std::string because one row holds a NUL, at which a plain C string would end.
    // Replacement goes byte by byte: the three bytes of an encoded surrogate become three
    // underscores.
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
        {"K\xc3\xb6rper", "K\xc3\xb6rper"}, // UTF-8 is left alone
        {"\xe6\xa8\xa1\xf0\x9f\x99\x82", "\xe6\xa8\xa1\xf0\x9f\x99\x82"},
        // A name in a Windows code page (Latin-1 "Körper", "café") is no UTF-8: its odd bytes
        // become "_", as do overlong forms, surrogates and sequences cut short.
        {"K\xf6rper", "K_rper"},
        {"caf\xe9", "caf_"},
        {"\xc0\xaf", "__"},
        {"\xed\xa0\x80", "___"},
        {"\xe6\xa8", "__"},
        {"\xf4\x90\x80\x80", "____"},
        {"", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(SafeFileName(c.name), c.safe) << c.name;
}

// The last component of a path is what counts, up to its first dot and in any letter case, so
// "out/LPT1" and "Aux.smf" are both refused. A final dot or space is a fault because Windows drops
// it and would open another name.
TEST(OutputNames, NamesThatWindowsGivesToNoFileOfTheirOwn) {
    for (const char* refused : {"CON", "nul", "Aux.smf", "COM1", "prn.txt", "x:y", "ab:cd", "name.", "name ",
                                "out/LPT1", "C:\\work\\NUL.smf"})
        EXPECT_TRUE(WindowsNameFault(refused).has_value()) << refused;
    // The empty name has no fault here, so a caller that needs a name must test for that itself.
    for (const char* fine : {"CONSOLE", "COM10", "walk", "out/walk", "a.b", ".hidden", ""})
        EXPECT_EQ(WindowsNameFault(fine), std::nullopt) << fine;
    EXPECT_EQ(WindowsNameFault("CON.smf"), "\"CON.smf\" names a device on Windows, not a file");
}

} // namespace
} // namespace quorvel
