/*
 * Saves parts of a model as files of their own, with all their frames, and checks names, contents
 * and refusals. FillPartList offers the part names, a StripRequest carries the choice and the
 * naming rule, and WriteStrips writes one file per chosen part. Part names come from the model, so
 * characters that act as path separators are replaced before they become file names.
 */
#include "operations/write_strips.h"

#include <gtest/gtest.h>

#include "model/read_file.h"
#include "tests/support/test_support.h"

namespace quorvel {
namespace {

using test::CrLf;
using test::PartSpec;
using test::VertexLine;

SmfModel Model(const std::vector<PartSpec>& parts) {
    return test::FixtureModel(parts);
}

// The naming choice has no visible effect for a single part: the file is named after the base
// text, as ArmL.smf and Body.smf show below.
StripRequest Selected(const std::string& base, int entry, int entries) {
    return StripRequest{base, ExtractChoice::Selected, entry, entries, NameChoice::PartName};
}

StripRequest All(const std::string& base, int entries, NameChoice naming) {
    return StripRequest{base, ExtractChoice::All, -1, entries, naming};
}

TEST(PartList, PartNamesInOrder) {
    const PartList list = FillPartList(Model({{"Body"}, {"Arm L"}}));
    EXPECT_TRUE(list.multiPart);
    EXPECT_EQ(list.entries, (std::vector<std::string>{"Body", "Arm L"}));
    EXPECT_EQ(list.summary, "Total Parts : 2");
    EXPECT_EQ(ProposedStripName("Body"), "Body.smf");
    // Slashes become underscores and the dots stay, so the result is one plain file name with no
    // folder in it.
    EXPECT_EQ(ProposedStripName("../../x"), ".._.._x.smf");
    const PartList single = FillPartList(Model({{"Body"}}));
    EXPECT_FALSE(single.multiPart);
    EXPECT_TRUE(single.entries.empty());
}

TEST(WriteStrips, OneWholePart) {
    test::TempDir dir;
    SmfModel model = Model({{"A", 1, 1, 1, "a.bmp", 1}, {"Arm L", 2, 2, 1, "b.bmp", 2}});
    const Outcome outcome =
        WriteStrips(Selected("Arm L.smf", 1, 2), model, WriteOptions{}, dir.path().string());
    EXPECT_EQ(outcome.message, (Message{"File Saved as : ArmL.smf !", "Done", MessageIcon::Information}));
    // Entry 1 is the second part, and its 2 frames of 2 vertices are all kept. Spaces are dropped
    // from the file name, but the part name inside the file is still Arm L.
    EXPECT_EQ(
        test::ReadBytes(dir / "ArmL.smf"),
        CrLf({"C3DMODEL", "4", "1", "0,50.000000", "Arm L", "0", "0", "2,2,1,0", "1,0,0,0,0,b.bmp",
              VertexLine(1, 1, 2), VertexLine(1, 2, 2), VertexLine(2, 1, 2), VertexLine(2, 2, 2), "0,1,2"}));
}

TEST(WriteStrips, Naming) {
    // With PartName the number goes in front, the base NewFile is not used and the space in Arm L
    // survives. With BaseName the number follows the base, giving Crate01 and Crate02.
    const struct {
        StripRequest request;
        std::vector<std::string> files;
        const char* message;
    } cases[] = {
        {All("NewFile", 2, NameChoice::PartName),
         {"01Body.smf", "02Arm L.smf"},
         "Last File Saved : 02Arm L.smf !"},
        {All("Crate", 2, NameChoice::BaseName),
         {"Crate01.smf", "Crate02.smf"},
         "Last File Saved : Crate02.smf !"},
        {Selected("Body.smf", 0, 2), {"Body.smf"}, "File Saved as : Body.smf !"},
    };
    for (const auto& c : cases) {
        test::TempDir dir;
        SmfModel model = Model({{"Body"}, {"Arm L"}});
        const Outcome outcome = WriteStrips(c.request, model, WriteOptions{}, dir.path().string());
        EXPECT_EQ(outcome.message.text, c.message);
        EXPECT_EQ(dir.Files(), c.files);
    }
}

TEST(WriteStrips, PartNamesNeverLeaveTheOutputFolder) {
    test::TempDir dir;
    // The output folder sits one level down, so a file that escaped to the parent would appear
    // beside out in dir.Files().
    const std::string out = dir / "out";
    std::filesystem::create_directory(out);
    SmfModel model = Model({{"../evil"}, {"a\\b"}, {"c:d"}});
    const Outcome outcome = WriteStrips(All("NewFile", 3, NameChoice::PartName), model, WriteOptions{}, out);
    EXPECT_EQ(outcome.message.title, "Done");
    EXPECT_EQ(dir.Files(), std::vector<std::string>{"out"});
    // Slash, backslash and colon each turn into an underscore, so c:d as part 3 becomes 03c_d.smf.
    EXPECT_EQ(test::FilesIn(out), (std::vector<std::string>{"01.._evil.smf", "02a_b.smf", "03c_d.smf"}));
}

TEST(WriteStrips, RefusalsWriteNothing) {
    // The empty base is refused even where part names would supply the file names. Entry 5 of 2
    // lies past the end of the list and counts as nothing to extract.
    const struct {
        StripRequest request;
        const char* text;
    } cases[] = {
        {All("", 2, NameChoice::PartName), "No Base Name"}, // checked whatever the naming
        {Selected("*.SMF", 0, 2), "No Base Name"},
        {StripRequest{"NewFile", ExtractChoice::None, -1, 2, NameChoice::PartName}, "Nothing to Extract"},
        {All("NewFile", 0, NameChoice::PartName), "Nothing to Extract"},
        {Selected("x", 5, 2), "Nothing to Extract"},
    };
    for (const auto& c : cases) {
        test::TempDir dir;
        SmfModel model = Model({{"Body"}, {"Arm L"}});
        const Outcome outcome = WriteStrips(c.request, model, WriteOptions{}, dir.path().string());
        EXPECT_EQ(outcome.message, (Message{c.text, "File Not Saved", MessageIcon::Exclamation}));
        EXPECT_TRUE(dir.Files().empty()) << c.text;
    }
}

} // namespace
} // namespace quorvel
