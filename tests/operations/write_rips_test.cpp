/*
 * Saves single frames of an animated model as still files and checks names, contents and refusals.
 * FillFrameList offers the frames, a RipRequest carries the choice made from that list, and
 * WriteRips writes one file per chosen frame with that frame of each part in it. Entries count
 * from 0 while frames and file numbers count from 1. WriteRips leaves the model alone, so
 * ApplyWriteRules has to follow when later saves should build on the options of an earlier one.
 */
#include "operations/write_rips.h"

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

// The entry is an index from 0, so entry 1 asks for frame 2; the entry count is the length of the
// list it was picked from.
RipRequest Selected(const std::string& base, int entry, int entries) {
    return RipRequest{base, ExtractChoice::Selected, entry, entries};
}

// No single entry is chosen here, so the index is -1. For a Selected request the same -1 is
// refused as nothing to extract.
RipRequest All(const std::string& base, int entries) {
    return RipRequest{base, ExtractChoice::All, -1, entries};
}

TEST(FrameList, EntriesFromPartOne) {
    // The first part alone decides the length: A has 24 frames, so there are 24 entries although B
    // has 2.
    const FrameList list = FillFrameList(Model({{"A", 3, 24, 1}, {"B", 3, 2, 1}}));
    EXPECT_TRUE(list.animated);
    ASSERT_EQ(list.entries.size(), 24U);
    EXPECT_EQ(list.entries.front(), "1");
    EXPECT_EQ(list.entries.back(), "24");
    EXPECT_EQ(list.summary, "Total Frames : 24");
    EXPECT_EQ(ProposedRipName("7"), "Frame7.smf");

    // One frame in the first part means a still model, even with 5 frames in B. The list is then
    // empty and the total reads 0, not 1.
    const FrameList still = FillFrameList(Model({{"A", 3, 1, 1}, {"B", 3, 5, 1}}));
    EXPECT_FALSE(still.animated);
    EXPECT_TRUE(still.entries.empty());
    EXPECT_EQ(still.summary, "Total Frames : 0");
}

TEST(WriteRips, OneFrameOfEveryPart) {
    test::TempDir dir;
    SmfModel model = Model({{"A", 2, 3, 1, "a.bmp", 1}, {"B", 2, 3, 2, "b.bmp", 2}});
    const Outcome outcome =
        WriteRips(Selected("Frame2.smf", 1, 3), model, WriteOptions{}, dir.path().string());
    EXPECT_EQ(outcome.message, (Message{"File Saved as : Frame2.smf !", "Done", MessageIcon::Information}));
    EXPECT_EQ(outcome.written, std::vector<std::string>{"Frame2.smf"});
    // Both parts had 3 frames and now state 1, as in 2,1,1,0. The first argument of VertexLine is
    // 2 throughout, which proves that entry 1 picked frame 2 in A and in B.
    EXPECT_EQ(test::ReadBytes(dir / "Frame2.smf"), CrLf({"C3DMODEL",
                                                         "4",
                                                         "2",
                                                         "0,50.000000", //
                                                         "A",
                                                         "0",
                                                         "0",
                                                         "2,1,1,0",
                                                         "1,0,0,0,0,a.bmp",
                                                         VertexLine(2, 1, 1),
                                                         VertexLine(2, 2, 1),
                                                         "0,1,2",
                                                         "B",
                                                         "0",
                                                         "0",
                                                         "2,1,2,0",
                                                         "1,0,0,0,0,b.bmp",
                                                         VertexLine(2, 1, 2),
                                                         VertexLine(2, 2, 2),
                                                         "0,1,2",
                                                         "0,1,2"}));
}

TEST(WriteRips, Naming) {
    // A trailing extension is taken off in either case and .smf put back, so a.smf.smf loses one
    // and regains one. A selected frame gets no number in its name. Entry 11 of 12 is the last
    // valid index. All writes 3 files from a 12-frame model because the count comes from the
    // request.
    const struct {
        RipRequest request;
        std::vector<std::string> files;
        const char* message;
    } cases[] = {
        {Selected("My Frame.SMF", 0, 12), {"MyFrame.smf"}, "File Saved as : MyFrame.smf !"},
        {Selected("a.smf.smf", 0, 12), {"a.smf.smf"}, "File Saved as : a.smf.smf !"},
        {Selected("x", 11, 12), {"x.smf"}, "File Saved as : x.smf !"},
        {All("NewFile", 3),
         {"NewFile01.smf", "NewFile02.smf", "NewFile03.smf"},
         "Last File Saved : NewFile03.smf !"},
    };
    for (const auto& c : cases) {
        test::TempDir dir;
        SmfModel model = Model({{"A", 1, 12, 1}});
        const Outcome outcome = WriteRips(c.request, model, WriteOptions{}, dir.path().string());
        EXPECT_EQ(outcome.message.text, c.message);
        EXPECT_EQ(dir.Files(), c.files);
    }

    test::TempDir dir;
    SmfModel model = Model({{"A", 1, 120, 1}});
    const Outcome outcome = WriteRips(All("NewFile", 120), model, WriteOptions{}, dir.path().string());
    EXPECT_EQ(outcome.written.size(), 120U);
    // Numbers are padded to two digits as a minimum, so index 8 gives 09 and index 99 gives 100
    // without being cut. The written list follows the order of writing.
    EXPECT_EQ(outcome.written[8], "NewFile09.smf");
    EXPECT_EQ(outcome.written[99], "NewFile100.smf");
    EXPECT_EQ(outcome.message.text, "Last File Saved : NewFile120.smf !");
    // Frame 100 went to file 100.
    EXPECT_NE(test::ReadBytes(dir / "NewFile100.smf").find(VertexLine(100, 1, 0)), std::string::npos);
}

TEST(WriteRips, RefusalsWriteNothing) {
    // LEG has 2 frames and BODY 3. Entry 2 asks for frame 3, which LEG lacks, so the message names
    // that part. All is refused as well, with no file left for frames 1 and 2, so the frame counts
    // have to be checked before the first file is written.
    const struct {
        RipRequest request;
        const char* text;
    } cases[] = {
        {Selected("", 0, 3), "No Base Name"},
        {Selected("*.SMF", 0, 3), "No Base Name"},
        {RipRequest{"NewFile", ExtractChoice::None, -1, 3}, "Nothing to Extract"},
        {All("NewFile", 0), "Nothing to Extract"},
        {Selected("x", -1, 3), "Nothing to Extract"},
        {Selected("x", 2, 3), "Frame Count Mismatch in\r\nLEG"},
        {All("x", 3), "Frame Count Mismatch in\r\nLEG"},
    };
    for (const auto& c : cases) {
        test::TempDir dir;
        SmfModel model = Model({{"BODY", 1, 3, 1}, {"LEG", 1, 2, 1}});
        const Outcome outcome = WriteRips(c.request, model, WriteOptions{}, dir.path().string());
        EXPECT_EQ(outcome.message, (Message{c.text, "File Not Saved", MessageIcon::Exclamation}));
        EXPECT_TRUE(dir.Files().empty()) << c.text;
    }
}

TEST(WriteRips, AFaultPartWayKeepsTheFilesBeforeAndLeavesNoPartialFile) {
    test::TempDir dir;
    // The directory makes the second of three writes fail while the first succeeds. It also shows
    // up in dir.Files() below, so NewFile02.smf there is this directory and not a saved file.
    std::filesystem::create_directory(dir / "NewFile02.smf"); // a name that cannot become a file
    SmfModel model = Model({{"A", 1, 3, 1}});
    const Outcome outcome = WriteRips(All("NewFile", 3), model, WriteOptions{}, dir.path().string());
    EXPECT_EQ(outcome.message, (Message{"Cannot write file\r\nNewFile02.smf: Is a directory",
                                        "File Not Saved", MessageIcon::Exclamation}));
    // The run stops at the fault: file 1 stays and is reported as written, and file 3 is not
    // attempted.
    EXPECT_EQ(outcome.written, std::vector<std::string>{"NewFile01.smf"});
    EXPECT_EQ(dir.Files(), (std::vector<std::string>{"NewFile01.smf", "NewFile02.smf"}));
}

TEST(WriteRips, ASecondSaveWritesTheModelAsTheFirstLeftIt) {
    test::TempDir dir;
    SmfModel model = Model({{"A", 1, 2, 1, "skin.bmp"}});
    // The copy is taken before the save, so the comparison below would catch a texture name
    // changed in the model itself, as skin.bmp goes into the file as SKIN.TIF.
    const SmfModel original = model;
    const WriteOptions v4a{5, 1, 1};
    ASSERT_TRUE(WriteRips(Selected("one", 0, 2), model, v4a, dir.path().string()).done);
    EXPECT_TRUE(model == original) << "the save only reads the model";
    EXPECT_NE(test::ReadBytes(dir / "one.smf").find(",SKIN.TIF\r\n"), std::string::npos);
    // From here the model holds the results of the first save's options, and the second save
    // starts from those instead of from skin.bmp.
    ApplyWriteRules(model, v4a); // what the window does once the save is done
    WriteRips(Selected("two", 0, 2), model, WriteOptions{4, 1, 1}, dir.path().string());
    EXPECT_NE(test::ReadBytes(dir / "two.smf").find(",SKIN.RAW\r\n"), std::string::npos);
}

} // namespace
} // namespace quorvel
