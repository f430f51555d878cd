// Ani-rip and Part-strip through their one extract writer: the lists, the files' contents, the
// names, the refusals and the faults.
#include "operations/write_extracts.h"

#include <gtest/gtest.h>

#include "model/read_file.h"
#include "operations/write_rips.h"
#include "operations/write_strips.h"
#include "tests/support/test_support.h"

namespace quorvel {
namespace {

using test::CrLf;
using test::PartShape;
using test::VertexLine;

SmfModel Model(const std::vector<PartShape>& parts) {
    return test::FixtureModel(parts);
}

// The entry is an index from 0, so entry 1 is the second frame or part. The last number is how
// many entries the list showed, and an entry outside it is refused.
ExtractRequest Selected(const std::string& base, int entry, int entries) {
    return ExtractRequest{base, ExtractChoice::Selected, entry, entries, NameChoice::PartName, ""};
}

// No entry is picked, hence -1. The naming matters for parts, which can be named after themselves
// or numbered after the base name.
ExtractRequest All(const std::string& base, int entries, NameChoice naming = NameChoice::PartName) {
    return ExtractRequest{base, ExtractChoice::All, -1, entries, naming, ""};
}

// An entry of -1 with typed text stands for something typed over the list that matched no entry.
// The text then serves to explain the refusal.
ExtractRequest Typed(const std::string& base, const std::string& typed, int entries) {
    return ExtractRequest{base, ExtractChoice::Selected, -1, entries, NameChoice::PartName, typed};
}

// Lets one table hold rows for both kinds while still going through the two public functions. The
// options are the defaults throughout.
Outcome Write(ExtractKind kind, const ExtractRequest& request, const SmfModel& model,
              const std::string& dir) {
    return kind == ExtractKind::Frames ? WriteRips(request, model, WriteOptions{}, dir)
                                       : WriteStrips(request, model, WriteOptions{}, dir);
}

TEST(FrameList, EntriesFromPartOne) {
    // The first part alone decides the number of entries: 24, although part B has only 2 frames.
    const FrameList list = FillFrameList(Model({{"A", 3, 24, 1}, {"B", 3, 2, 1}}));
    ASSERT_EQ(list.entries.size(), 24U);
    EXPECT_EQ(list.entries.front(), "1");
    EXPECT_EQ(list.entries.back(), "24");
    EXPECT_EQ(list.summary, "Total Frames : 24");
    EXPECT_EQ(ProposedRipName("7"), "Frame7.smf");

    // A first part with one frame makes the list empty, even though the second has 5, and the
    // summary then says 0, not 1.
    const FrameList still = FillFrameList(Model({{"A", 3, 1, 1}, {"B", 3, 5, 1}}));
    EXPECT_TRUE(still.entries.empty()) << "not animated";
    EXPECT_EQ(still.summary, "Total Frames : 0");
}

TEST(PartList, PartNamesInOrder) {
    const PartList list = FillPartList(Model({{"Body"}, {"Arm L"}}));
    EXPECT_EQ(list.entries, (std::vector<std::string>{"Body", "Arm L"}));
    EXPECT_EQ(list.summary, "Total Parts : 2");
    EXPECT_EQ(ProposedStripName("Body"), "Body.smf");
    // The proposal is already made safe: the slashes of the part name become underscores, so it
    // cannot name another folder.
    EXPECT_EQ(ProposedStripName("../../x"), ".._.._x.smf");
    // With a single part there is nothing to separate, so the list is empty and its summary counts
    // 0.
    const PartList single = FillPartList(Model({{"Body"}}));
    EXPECT_TRUE(single.entries.empty()) << "one part only";
    EXPECT_EQ(single.summary, "Total Parts : 0");
}

TEST(WriteRips, OneFrameOfEveryPart) {
    test::TempDir dir;
    SmfModel model = Model({{"A", 2, 3, 1, "a.bmp", 1}, {"B", 2, 3, 2, "b.bmp", 2}});
    // Entry 1 picks the second frame, while the file name comes from the base name and not from
    // the entry.
    const Outcome outcome =
        WriteRips(Selected("Frame2.smf", 1, 3), model, WriteOptions{}, dir.path().string());
    EXPECT_EQ(outcome.message, (Message{"File Saved as : Frame2.smf !", "Done", MessageIcon::Information}));
    EXPECT_EQ(outcome.written, std::vector<std::string>{"Frame2.smf"});
    // Both parts are there, but cut down to one frame: A's counts "2,1,1,0" are 2 vertices, 1
    // frame and 1 face, where the model has 3 frames. The arguments of VertexLine are the frame,
    // the vertex and the last number of the part's shape, so the leading 2 shows that the second
    // frame was taken.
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

TEST(WriteStrips, OneWholePart) {
    test::TempDir dir;
    SmfModel model = Model({{"A", 1, 1, 1, "a.bmp", 1}, {"Arm L", 2, 2, 1, "b.bmp", 2}});
    const Outcome outcome =
        WriteStrips(Selected("Arm L.smf", 1, 2), model, WriteOptions{}, dir.path().string());
    // The space goes from the file name only; inside the file the part is still called "Arm L".
    EXPECT_EQ(outcome.message, (Message{"File Saved as : ArmL.smf !", "Done", MessageIcon::Information}));
    EXPECT_EQ(
        test::ReadBytes(dir / "ArmL.smf"),
        CrLf({"C3DMODEL", "4", "1", "0,50.000000", "Arm L", "0", "0", "2,2,1,0", "1,0,0,0,0,b.bmp",
              VertexLine(1, 1, 2), VertexLine(1, 2, 2), VertexLine(2, 1, 2), VertexLine(2, 2, 2), "0,1,2"}));
}

TEST(WriteExtracts, Naming) {
    // A picked entry takes the base name without its spaces and one extension, then gets ".smf":
    // "My Frame.SMF" becomes "MyFrame.smf". Saving all frames puts the number behind the base
    // name. Parts named after themselves have it in front and keep their spaces, as in "02Arm
    // L.smf".
    const struct {
        ExtractKind kind;
        ExtractRequest request;
        std::vector<std::string> files;
        const char* message;
    } cases[] = {
        {ExtractKind::Frames,
         Selected("My Frame.SMF", 0, 12),
         {"MyFrame.smf"},
         "File Saved as : MyFrame.smf !"},
        {ExtractKind::Frames, Selected("a.smf.smf", 0, 12), {"a.smf.smf"}, "File Saved as : a.smf.smf !"},
        {ExtractKind::Frames, Selected("x", 11, 12), {"x.smf"}, "File Saved as : x.smf !"},
        {ExtractKind::Frames,
         All("NewFile", 3),
         {"NewFile01.smf", "NewFile02.smf", "NewFile03.smf"},
         "Last File Saved : NewFile03.smf !"},
        {ExtractKind::Parts,
         All("NewFile", 2, NameChoice::PartName),
         {"01Body.smf", "02Arm L.smf"},
         "Last File Saved : 02Arm L.smf !"},
        {ExtractKind::Parts,
         All("Crate", 2, NameChoice::BaseName),
         {"Crate01.smf", "Crate02.smf"},
         "Last File Saved : Crate02.smf !"},
        {ExtractKind::Parts, Selected("Body.smf", 0, 2), {"Body.smf"}, "File Saved as : Body.smf !"},
    };
    for (const auto& c : cases) {
        test::TempDir dir;
        // Twelve frames of one part, or two parts.
        const SmfModel model =
            c.kind == ExtractKind::Frames ? Model({{"A", 1, 12, 1}}) : Model({{"Body"}, {"Arm L"}});
        const Outcome outcome = Write(c.kind, c.request, model, dir.path().string());
        EXPECT_EQ(outcome.message.text, c.message);
        // The whole folder is compared, so a file left over or written under a second name would
        // fail too.
        EXPECT_EQ(dir.Files(), c.files);
    }

    test::TempDir dir;
    // More than 99 files, to cross from two digits to three.
    SmfModel model = Model({{"A", 1, 120, 1}});
    const Outcome outcome = WriteRips(All("NewFile", 120), model, WriteOptions{}, dir.path().string());
    EXPECT_EQ(outcome.written.size(), 120U);
    // The written names are indexed from 0, so index 8 is the ninth file and index 99 the
    // hundredth.
    EXPECT_EQ(outcome.written[8], "NewFile09.smf");
    EXPECT_EQ(outcome.written[99], "NewFile100.smf");
    EXPECT_EQ(outcome.message.text, "Last File Saved : NewFile120.smf !");
    // Frame 100 went to file 100.
    EXPECT_NE(test::ReadBytes(dir / "NewFile100.smf").find(VertexLine(100, 1, 0)), std::string::npos);
}

TEST(WriteStrips, PartNamesNeverLeaveTheOutputFolder) {
    test::TempDir dir;
    // The output goes one folder below the temporary one, so a file that "../evil" put a level up
    // would still be seen.
    const std::string out = dir / "out";
    std::filesystem::create_directory(out);
    SmfModel model = Model({{"../evil"}, {"a\\b"}, {"c:d"}});
    const Outcome outcome = WriteStrips(All("NewFile", 3, NameChoice::PartName), model, WriteOptions{}, out);
    EXPECT_EQ(outcome.message.title, "Done");
    // Only the output folder itself may be here; any other entry would have escaped from it.
    EXPECT_EQ(dir.Files(), std::vector<std::string>{"out"});
    EXPECT_EQ(test::FilesIn(out), (std::vector<std::string>{"01.._evil.smf", "02a_b.smf", "03c_d.smf"}));
}

TEST(WriteExtracts, RefusalsWriteNothing) {
    // The base name is checked first: an empty one is reported even when the typed number is also
    // past the end. Parts need it even when they are named after themselves. For frames, entry 2
    // is the third frame, which BODY has and LEG lacks, so the message names LEG.
    const struct {
        ExtractKind kind;
        ExtractRequest request;
        const char* text;
    } cases[] = {
        {ExtractKind::Frames, Selected("", 0, 3), "No Base Name"},
        {ExtractKind::Frames, Selected("*.SMF", 0, 3), "No Base Name"},
        {ExtractKind::Frames, ExtractRequest{"NewFile", ExtractChoice::None, -1, 3, NameChoice::PartName, ""}, "Nothing to Extract"},
        {ExtractKind::Frames, All("NewFile", 0), "Nothing to Extract"},
        {ExtractKind::Frames, Selected("x", -1, 3), "Nothing to Extract"},
        {ExtractKind::Frames, Selected("x", 2, 3), "Frame Count Mismatch in\r\nLEG"},
        {ExtractKind::Frames, All("x", 3), "Frame Count Mismatch in\r\nLEG"},
        {ExtractKind::Parts, All("", 2, NameChoice::PartName), "No Base Name"}, // checked whatever the naming
        {ExtractKind::Parts, Selected("*.SMF", 0, 2), "No Base Name"},
        {ExtractKind::Parts, ExtractRequest{"NewFile", ExtractChoice::None, -1, 2, NameChoice::PartName, ""},
         "Nothing to Extract"},
        {ExtractKind::Parts, All("NewFile", 0, NameChoice::PartName), "Nothing to Extract"},
        {ExtractKind::Parts, Selected("x", 5, 2), "Nothing to Extract"},
        {ExtractKind::Parts, All("x", 3), "Nothing to Extract"},
        // A number typed over the list in place of a pick says what the model has.
        {ExtractKind::Frames, Typed("x", "99", 3), "Frame 99: the model has 3 frames"},
        {ExtractKind::Frames, ExtractRequest{"x", ExtractChoice::None, -1, 3, NameChoice::PartName, "4"},
         "Frame 4: the model has 3 frames"},
        {ExtractKind::Parts, Typed("x", "9", 2), "Part 9: the model has 2 parts"},
        {ExtractKind::Frames, Typed("", "99", 3), "No Base Name"},
        {ExtractKind::Frames, Typed("x", "Total Frames : 3", 3), "Nothing to Extract"},
    };
    for (const auto& c : cases) {
        // A new folder for each row lets the check below demand that it is empty.
        test::TempDir dir;
        // Part 1 has three frames, part 2 two.
        const SmfModel model = Model({{"BODY", 1, 3, 1}, {"LEG", 1, 2, 1}});
        const Outcome outcome = Write(c.kind, c.request, model, dir.path().string());
        EXPECT_EQ(outcome.message, (Message{c.text, "File Not Saved", MessageIcon::Exclamation}));
        // Saving all frames is refused as a whole: frames 1 and 2 exist in both parts, yet they
        // are not written before the missing third is noticed.
        EXPECT_TRUE(dir.Files().empty()) << c.text;
    }
}

TEST(TypedEntry, AnEntrysTextOrItsNumberNamesIt) {
    const std::vector<std::string> frames{"1", "2", "3", "4", "5", "6", "7", "8", "9", "10", "11", "12"};
    const std::vector<std::string> parts{"BODY", "7", "LEG "};
    // An entry's exact text is tried first, then the typed text as a number from 1. Among the
    // parts "7" is the name at index 1, while "3" matches no name and so means the third entry,
    // index 2. Anything else gives -1, including a number too large for an integer.
    const struct {
        const std::vector<std::string>& entries;
        const char* typed;
        int entry;
    } cases[] = {
        {frames, "1", 0},
        {frames, "12", 11},
        {frames, " 07 ", 6},
        {frames, "13", -1},
        {frames, "0", -1},
        {frames, "", -1},
        {frames, "-1", -1},
        {frames, "1.5", -1},
        {frames, "Total Frames : 12", -1},
        {frames, "99999999999999999999", -1},
        {parts, "BODY", 0},
        {parts, "body", -1},
        // A name holds its spaces; a name that is a number wins over the number.
        {parts, "LEG ", 2},
        {parts, "LEG", -1},
        {parts, "7", 1},
        {parts, "3", 2},
        {parts, "4", -1},
    };
    for (const auto& c : cases)
        EXPECT_EQ(TypedEntry(c.entries, c.typed), c.entry) << '"' << c.typed << '"';
}

TEST(PastTheEntries, NamesTheNumberAndWhatTheModelHas) {
    // An empty result means there is nothing to say: the number is within range, the text is no
    // number, or the model has no entries at all. Leading zeros and spaces are dropped, so " 013"
    // is told as 13, but a number too large for an integer keeps its digits.
    const struct {
        ExtractKind kind;
        const char* typed;
        std::size_t count;
        const char* text;
    } cases[] = {
        {ExtractKind::Frames, "99", 12, "Frame 99: the model has 12 frames"},
        {ExtractKind::Frames, " 013", 12, "Frame 13: the model has 12 frames"},
        {ExtractKind::Frames, "0", 12, "Frame 0: the model has 12 frames"},
        {ExtractKind::Frames, "99999999999999999999", 12, "Frame 99999999999999999999: the model has 12 frames"},
        {ExtractKind::Parts, "9", 3, "Part 9: the model has 3 parts"},
        {ExtractKind::Frames, "12", 12, ""},
        {ExtractKind::Frames, "abc", 12, ""},
        {ExtractKind::Frames, "", 12, ""},
        {ExtractKind::Frames, "5", 0, ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(PastTheEntries(c.kind, c.typed, c.count), c.text) << '"' << c.typed << '"';
}

TEST(WriteRips, AFaultPartWayKeepsTheFilesBeforeAndLeavesNoPartialFile) {
    test::TempDir dir;
    // A folder already holding the second file's name makes that write fail, while the first and
    // third would succeed.
    std::filesystem::create_directory(dir / "NewFile02.smf"); // a name that cannot become a file
    SmfModel model = Model({{"A", 1, 3, 1}});
    const Outcome outcome = WriteRips(All("NewFile", 3), model, WriteOptions{}, dir.path().string());
    EXPECT_EQ(outcome.message, (Message{"Cannot write file\r\nNewFile02.smf: Is a directory",
                                        "File Not Saved", MessageIcon::Exclamation}));
    // The list holds what reached the disk before the fault. The save ends there, so there is no
    // NewFile03.smf although its name was free.
    EXPECT_EQ(outcome.written, std::vector<std::string>{"NewFile01.smf"});
    // NewFile02.smf is the folder made above; no temporary file remains beside it.
    EXPECT_EQ(dir.Files(), (std::vector<std::string>{"NewFile01.smf", "NewFile02.smf"}));
}

TEST(WriteRips, ASecondSaveWritesTheModelAsTheFirstLeftIt) {
    test::TempDir dir;
    SmfModel model = Model({{"A", 1, 2, 1, "skin.bmp"}});
    // A copy to compare with, since the save must leave the texture name as it was even though the
    // file gets another.
    const SmfModel original = model;
    const WriteOptions v4a{OutputVersion::V4a, BumpNaming::NoBump, FaceType::Unchanged};
    // Version 4a writes the texture name in upper case with the extension TIF, so "skin.bmp"
    // appears in the file as "SKIN.TIF".
    ASSERT_TRUE(WriteRips(Selected("one", 0, 2), model, v4a, dir.path().string()).done);
    EXPECT_TRUE(model == original) << "the save only reads the model";
    EXPECT_NE(test::ReadBytes(dir / "one.smf").find(",SKIN.TIF\r\n"), std::string::npos);
    ApplyWriteRules(model, v4a); // what the window does once the save is done
    WriteRips(Selected("two", 0, 2), model,
              WriteOptions{OutputVersion::V4, BumpNaming::NoBump, FaceType::Unchanged}, dir.path().string());
    // The extension follows the version of this save, so RAW replaces the TIF that the first
    // save's rules put into the model.
    EXPECT_NE(test::ReadBytes(dir / "two.smf").find(",SKIN.RAW\r\n"), std::string::npos);
}

TEST(ApplyExtractRules, APickedPartAloneTakesTheWrittenNames) {
    const WriteOptions v4a{OutputVersion::V4a, BumpNaming::NoBump, FaceType::Unchanged};
    SmfModel model = Model({{"A", 1, 2, 1, "a.bmp"}, {"B", 1, 2, 1, "b.bmp"}});
    // Only part B went into the file, so part A must keep the name it had.
    ApplyExtractRules(ExtractKind::Parts, Selected("x", 1, 2), model, v4a);
    EXPECT_EQ(model.parts[0].textureName, "a.bmp");
    EXPECT_EQ(model.parts[1].textureName, "B.TIF");
    // Both of these saves write every part. A single picked frame still holds all parts, so
    // picking one spares no texture name.
    for (const auto& [kind, request] :
         {std::pair{ExtractKind::Parts, All("x", 2)}, std::pair{ExtractKind::Frames, Selected("x", 1, 2)}}) {
        // Built anew in each pass because the rules change the model; names already changed by the
        // first pass would prove nothing in the second.
        SmfModel whole = Model({{"A", 1, 2, 1, "a.bmp"}, {"B", 1, 2, 1, "b.bmp"}});
        ApplyExtractRules(kind, request, whole, v4a);
        EXPECT_EQ(whole.parts[0].textureName, "A.TIF");
        EXPECT_EQ(whole.parts[1].textureName, "B.TIF");
    }
}

} // namespace
} // namespace quorvel
