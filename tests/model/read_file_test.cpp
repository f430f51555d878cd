#include "model/read_file.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <stop_token>

#ifndef _WIN32
#include <unistd.h>
#endif

#include "io/file_bytes.h"
#include "model/write_steps.h"
#include "tests/support/child_process.h"
#include "tests/support/test_support.h"

namespace quorvel {
namespace {

using test::CrLf;

// A one-part version 4 model, one line per entry, each to be spoiled by one case.
std::vector<std::string> BaseLines() {
    return {"C3DMODEL",
            "4",
            "1",
            "0,50.000000",
            "BODY",
            "0",
            "0",
            "3,1,1,0",
            "1,0,0,0,0,body.bmp",
            "0,0,0,0,0,1,0,0",
            "1,0,0,0,0,1,1,0",
            "0,1,0,0,0,1,0,1",
            "0,1,2"};
}

std::string Join(const std::vector<std::string>& lines) {
    std::string text;
    for (const auto& line : lines)
        text += line + "\r\n";
    return text;
}

TEST(ReadModel, ReadsAVersion4Model) {
    const ReadResult read = ReadModelText(Join(BaseLines()));
    ASSERT_TRUE(read.ok()) << read.fault;
    const SmfModel& m = read.model;
    EXPECT_EQ(m.header, "C3DMODEL");
    EXPECT_EQ(m.version, 4);
    EXPECT_EQ(m.partCount, 1);
    EXPECT_EQ(m.autoDetail, 0);
    EXPECT_EQ(m.pixelHeight, 50.0F);
    ASSERT_EQ(m.parts.size(), 1U);
    const SmfPart& p = m.parts[0];
    EXPECT_EQ(p.name, "BODY");
    EXPECT_EQ(p.vertexCount, 3);
    EXPECT_EQ(p.frameCount, 1);
    EXPECT_EQ(p.faceCount, 1);
    EXPECT_EQ(p.materialFactor, 1.0F);
    EXPECT_EQ(p.textureName, "body.bmp");
    EXPECT_TRUE(p.marker.empty());
    ASSERT_EQ(p.frames.size(), 1U);
    ASSERT_EQ(p.frames[0].vertices.size(), 3U);
    EXPECT_EQ(p.frames[0].vertices[1].x, 1.0F);
    EXPECT_EQ(p.frames[0].vertices[2].v, 1.0F);
    ASSERT_EQ(p.faces.size(), 1U);
    EXPECT_EQ(p.faces[0].v3, 2);
}

struct FaultCase {
    std::size_t line;  // from 0; the line replaced
    const char* text;  // its new content
    const char* fault;
    const char* found;      // what the fault's second line says was found
    std::size_t faultLine;  // from 1; the line the fault names
};

const FaultCase kFaultCases[] = {
    {0, "MODEL", "Not SMF", "the file begins with 'MODEL'; an SMF file begins with C3DMODEL", 1},
    {0, "", "Not SMF", "the first item is empty; an SMF file begins with C3DMODEL", 1},
    {1, "5", "Invalid version", "version 5; SMF files are of version 2, 3 or 4", 2},
    {1, "1", "Invalid version", "version 1; SMF files are of version 2, 3 or 4", 2},
    {1, "four", "Invalid version", "'four' is not a whole number", 2},
    {2, "x", "No part count", "'x' is not a whole number", 3},
    // Refused once the auto detail line is read, but on the count's own line.
    {2, "0", "No part count", "0 parts; a model needs at least 1", 3},
    {2, "-2", "No part count", "-2 parts; a model needs at least 1", 3},
    {2, "40000", "No part count", "40000 parts; a model holds at most 32767", 3},
    {2, "1e23", "No part count", "1e+23 parts; a model holds at most 32767", 3},
    {7, "-3e20,1,1,0", "Invalid Vertex Count", "-3e+20 vertices; a part needs at least 1", 8},
    {3, "x,50", "Invalid Auto Detail Flag ", "'x' is not a whole number", 4},
    {3, "0,tall", "Invalid Pixel Height Value", "'tall' is not a number", 4},
    {3, "0,1e39", "Invalid Pixel Height Value", "'1e39' is too large for a number; the largest is 3.402823E+38",
     4},
    {4, "12", "Invalid Part Name", "'12' is a number; a part name that reads as one needs double quotes", 5},
    {4, "", "Invalid Part Name", "the part name is empty; an empty one needs double quotes", 5},
    {5, "x", "Invalid Part Status", "'x' is not a whole number", 6},
    {6, "1.5", "Invalid Part Version", "'1.5' is not a whole number", 7},
    {7, "x,1,1,0", "Invalid Vertex Count", "'x' is not a whole number", 8},
    {7, "40000,1,1,0", "Invalid Vertex Count", "40000 vertices; a part holds at most 32767", 8},
    {7, "0,1,1,0", "Invalid Vertex Count", "0 vertices; a part needs at least 1", 8},
    {7, "3,x,1,0", "Invalid Frame Count", "'x' is not a whole number", 8},
    // Counts below 1 are refused after the material line is read, on the counts' line.
    {7, "3,0,1,0", "Invalid Frame Count", "0 frames; a part needs at least 1", 8},
    {7, "3\r\n-1,1,0", "Invalid Frame Count", "-1 frames; a part needs at least 1", 9},
    {7, "3,1,x,0", "Invalid Face Count", "'x' is not a whole number", 8},
    {7, "3,1,62658,0", "Invalid Face Count", "62658 faces; a part holds at most 32767", 8},
    {7, "3,1,0,0", "Invalid Face Count", "0 faces; a part needs at least 1", 8},
    {7, "3,1,1,x", "Invalid Dummy Value", "'x' is not a whole number", 8},
    {8, "v1\r\nx,0,0,0,0,t", "Weird String Error", "'x' is not a number", 10},
    {8, "1e39,0,0,0,0,t", "Weird String Error", "'1e39' is too large for a number; the largest is 3.402823E+38",
     9},
    {8, "1,oops,0,0,0,t", "Specular Light Component", "'oops' is not a number", 9},
    {8, "1,0,x,0,0,t", "Specular Light Power", "'x' is not a number", 9},
    {8, "1,0,0,x,0,t", "Use Transparency", "'x' is not a whole number", 9},
    {8, "1,0,0,0,1e5,t", "Use Environment Mapping", "'1e5' is outside the whole numbers from -32768 to 32767",
     9},
    {8, "v1\r\n1,0,0,0,0,t\r\n12", "Bump", "'12' is a number; a bump name that reads as one needs double quotes",
     11},
    {8, "v1\r\n1,0,0,0,0,t\r\n", "Bump", "the bump name is empty; an empty one needs double quotes", 11},
    {9, "x,0,0,0,0,1,0,0", "Vert X", "'x' is not a number", 10},
    {9, "0,x,0,0,0,1,0,0", "Vert Y", "'x' is not a number", 10},
    {9, "0,0,x,0,0,1,0,0", "Vert Z", "'x' is not a number", 10},
    {9, "0,0,0,x,0,1,0,0", "Normal X", "'x' is not a number", 10},
    {9, "0,0,0,0,x,1,0,0", "Normal Y", "'x' is not a number", 10},
    {9, "0,0,0,0,0,x,0,0", "Normal Z", "'x' is not a number", 10},
    {9, "0,0,0,0,0,1,x,0", "U", "'x' is not a number", 10},
    {9, "0,0,0,0,0,1,0,\"\"", "V", "an empty quoted item is not a number", 10},
    {9, "0,0,0,0,0,1,0,1e39", "V", "'1e39' is too large for a number; the largest is 3.402823E+38", 10},
    {12, "x,1,2", "Face v1", "'x' is not a whole number", 13},
    {12, "0,,2", "Face v2", "an empty item is not a whole number", 13},
    {12, "0,1,x\tz\x7F", "Face v3", "'x\\x09z\\x7F' is not a whole number", 13},
    {12, "0,1,40000", "Face v3", "'40000' is outside the whole numbers from -32768 to 32767", 13},
    {12, "0,1", "Unexpected end of file", "the file ends in face 1 of 1 of part 1 'BODY'", 13},
};

TEST(ReadModel, EveryFaultHasItsTextWhatWasFoundAndItsLine) {
    for (const auto& c : kFaultCases) {
        SCOPED_TRACE(testing::Message() << "line " << c.line << ": " << c.text);
        auto lines = BaseLines();
        lines[c.line] = c.text;
        const ReadResult read = ReadModelText(Join(lines));
        EXPECT_EQ(read.fault, c.fault);
        EXPECT_EQ(read.found, c.found);
        EXPECT_EQ(read.line, c.faultLine);
    }
}

TEST(ReadModel, AnEndOfFileTellsWhatItCameBefore) {
    const std::string whole = Join(BaseLines());
    // The file cut after each of its first lines, and inside the vertices.
    const struct {
        std::size_t lines; // kept
        const char* found;
    } cases[] = {
        {0, "the file ends before its first item"},
        {1, "the file ends before the version"},
        {2, "the file ends before the part count"},
        {3, "the file ends before the auto detail flag"},
        {4, "the file ends before the name of part 1"},
        {5, "the file ends before the status of part 1 'BODY'"},
        {6, "the file ends before the part version of part 1 'BODY'"},
        {7, "the file ends in the counts of part 1 'BODY'"},
        {8, "the file ends before the material of part 1 'BODY'"},
        {9, "the file ends in vertex 1 of frame 1 of part 1 'BODY'"},
        {11, "the file ends in vertex 3 of frame 1 of part 1 'BODY'"},
        {12, "the file ends in face 1 of 1 of part 1 'BODY'"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.lines);
        const std::vector<std::string> lines = BaseLines();
        const ReadResult read = ReadModelText(Join({lines.begin(), lines.begin() + static_cast<long>(c.lines)}));
        EXPECT_EQ(read.fault, "Unexpected end of file");
        EXPECT_EQ(read.found, c.found);
    }
    // The header alone up to the pixel height, and a material line cut before its texture.
    EXPECT_EQ(ReadModelText("C3DMODEL\r\n4\r\n1\r\n0").found, "the file ends before the pixel height");
    auto lines = BaseLines();
    lines.resize(9);
    lines[8] = "1,0,0,0";
    EXPECT_EQ(ReadModelText(Join(lines)).found, "the file ends in the material of part 1 'BODY'");
    lines[8] = "1,0,0,0,0";
    EXPECT_EQ(ReadModelText(Join(lines)).found, "the file ends before the texture name of part 1 'BODY'");
}

TEST(ReadModel, AnItemShownInAFaultIsCutShortAtACharacter) {
    auto lines = BaseLines();
    // 39 letters, then a two-byte character across the 40th byte.
    lines[9] = std::string(39, 'a') + "\xC3\xA9" + "bcd,0,0,0,0,1,0,0";
    EXPECT_EQ(ReadModelText(Join(lines)).found, "'" + std::string(39, 'a') + "...' is not a number");
}

// The same text through one thread, eight threads and the general item path alone: the same
// model, or the same first fault with its text and line, and the partial model beside it.
// largeBlock, when given, is the block size of a larger text.
void ExpectSameRead(const std::string& text, std::size_t largeBlock = 0) {
    ReadRules one;
    one.threads = 1;
    one.blockBytes = largeBlock;
    ReadRules eight;
    eight.threads = 8;
    eight.blockBytes = largeBlock;
    // For a small text, block edges after every few bytes, its lines cut at items; and
    // blocks a little longer than most lines, cut where their lines end.
    ReadRules tiny = eight;
    tiny.blockBytes = text.size() < 65536 ? 5 : 0;
    ReadRules small = eight;
    small.blockBytes = text.size() < 65536 ? 40 : 0;
    const ReadResult reference = ReadModelItemByItem(text);
    for (const ReadResult& read : {ReadModelText(text, one), ReadModelText(text, eight), ReadModelText(text, tiny),
                                   ReadModelText(text, small)}) {
        EXPECT_EQ(read.fault, reference.fault);
        EXPECT_EQ(read.line, reference.line);
        EXPECT_TRUE(read.model == reference.model);
    }
}

TEST(ReadModel, EveryThreadCountFindsTheSameFaultOnTheSameLine) {
    for (const auto& c : kFaultCases) {
        SCOPED_TRACE(c.text);
        auto lines = BaseLines();
        lines[c.line] = c.text;
        ExpectSameRead(Join(lines));
    }
    for (const char* name : {"Example.smf", "three_parts.smf", "not_smf.smf", "lf_lines.smf"}) {
        SCOPED_TRACE(name);
        ExpectSameRead(test::ReadBytes(test::DataPath(name)));
    }
}

// A model larger than one block, so that blocks meet in its vertex lines.
std::string LargeModel(std::size_t lead) {
    std::string text(lead, ' '); // leading blanks shift every byte after them
    text += "C3DMODEL\r\n3\r\n1\r\nBODY\r\n0\r\n0\r\n30000,1,1,0\r\n1,0,0,0,0,t\r\n";
    for (int v = 0; v < 30000; ++v)
        text += std::to_string(v) + ".25,-" + std::to_string(v % 97) + ".5,0.125,0,0,1,0.5,0.75\r\n";
    return text + "0,1,2\r\n";
}

TEST(ReadModel, FaultsWhereBlocksMeetAreFoundAsAnywhereElse) {
    constexpr std::size_t kFirstBlock = std::size_t{512} << 10;
    // Leads that put a CR on the last byte of the first block, and on the first of the next.
    const std::size_t crLead = kFirstBlock - 1 - LargeModel(0).rfind('\r', kFirstBlock - 1);
    for (const std::size_t lead : {std::size_t{0}, crLead, crLead + 1}) {
        const std::string good = LargeModel(lead);
        ASSERT_GT(good.size(), 2 * kFirstBlock);
        ExpectSameRead(good, kFirstBlock);
        // Spoil the item at each byte around the end of the first block: the one that ends
        // there, the one cut there, the one that starts the next, and line ends between.
        for (std::size_t at = kFirstBlock - 12; at < kFirstBlock + 12; ++at) {
            SCOPED_TRACE(testing::Message() << "lead " << lead << ", byte " << at);
            std::string text = good;
            if (text[at] == ',' || text[at] == '\r' || text[at] == '\n') {
                text[at] = '\n'; // a bare line feed, or a line end for a comma
            } else {
                std::size_t begin = at;
                while (begin > 0 && text[begin - 1] != ',' && text[begin - 1] != '\n')
                    --begin;
                std::size_t end = at;
                while (text[end] != ',' && text[end] != '\r')
                    ++end;
                text.replace(begin, end - begin, "x" + std::string(end - begin - 1, ' '));
            }
            ExpectSameRead(text, kFirstBlock);
        }
    }
}

TEST(ReadModel, AModelOnOneLineOrWithAnItemLargerThanABlockReadsWhole) {
    std::string oneLine = LargeModel(0);
    for (char& c : oneLine) {
        if (c == '\r')
            c = ',';
    }
    oneLine.erase(std::remove(oneLine.begin(), oneLine.end(), '\n'), oneLine.end());
    ExpectSameRead(oneLine);
    EXPECT_TRUE(ReadModelText(oneLine).ok());

    std::string longName = LargeModel(0);
    longName.replace(longName.find("BODY"), 4, std::string(3 << 20, 'N'));
    ExpectSameRead(longName);
    const ReadResult read = ReadModelText(longName);
    ASSERT_TRUE(read.ok()) << read.fault;
    EXPECT_EQ(read.model.parts[0].name.size(), std::size_t{3} << 20);
}

TEST(ReadModel, ALineLongerThanABlockAfterTheFirstBlocksIsCutInOrderFromThere) {
    // Vertex 28000 begins more than a block beyond the last line end before it: the blocks up
    // to there are cut where lines end near them, the rest in order.
    const std::string good = [] {
        std::string text = LargeModel(0);
        const std::size_t vertex = text.find("\r\n28000.25,") + 2;
        text.insert(vertex, std::size_t{1200} << 10, ' ');
        return text;
    }();
    const std::string lateFault = [&good] {
        std::string text = good;
        text.replace(text.find("29000.25"), 8, "29000.2x");
        return text;
    }();
    const struct {
        const char* name;
        const std::string& text;
        bool ok;
    } cases[] = {{"whole", good, true}, {"a fault after the long line", lateFault, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ExpectSameRead(c.text);
        ReadRules eight;
        eight.threads = 8;
        const ReadResult read = ReadModelText(c.text, eight);
        EXPECT_EQ(read.ok(), c.ok) << read.fault;
        if (c.ok) {
            ASSERT_EQ(read.model.parts[0].frames[0].vertices.size(), 30000U);
            EXPECT_EQ(read.model.parts[0].frames[0].vertices[28000].x, 28000.25F);
        } else {
            EXPECT_EQ(read.line, 29000U + 9U);
        }
    }
}

TEST(ReadModel, AStoppedReadEndsAsCancelledWithoutAFault) {
    test::TempDir dir;
    test::WriteBytes(dir / "large.smf", LargeModel(0));
    std::stop_source stop;
    stop.request_stop();
    for (const unsigned threads : {1U, 8U}) {
        ReadRules rules;
        rules.threads = threads;
        rules.stop = stop.get_token();
        const ReadResult read = ReadModelFile(dir / "large.smf", rules);
        EXPECT_TRUE(read.cancelled);
        EXPECT_FALSE(read.ok());
        EXPECT_EQ(read.fault, "");
    }
}

TEST(ReadModel, FaultsTellTheirLine) {
    auto lines = BaseLines();
    lines[10] = "1,0,zz,0,0,1,1,0";
    const ReadResult read = ReadModelText(Join(lines));
    EXPECT_EQ(read.fault, "Vert Z");
    EXPECT_EQ(read.line, 11U);

    // A count of 0 on a line of its own is named there, not where it is refused.
    const ReadResult noParts = ReadModelText("C3DMODEL\r\n4\r\n0\r\n0\r\n50\r\nBODY\r\n");
    EXPECT_EQ(noParts.fault, "No part count");
    EXPECT_EQ(noParts.line, 3U);
}

TEST(ReadModel, TheModelHoldsWhatWasReadBeforeAFault) {
    // Stops at the part name of the second part.
    const std::string text = "C3DMODEL\r\n3\r\n2\r\nBODY\r\n0\r\n0\r\n3,1,1,0\r\n1,0,0,0,0,t\r\n"
                             "0,0,0,0,0,1,0,0\r\n1,0,0,0,0,1,1,0\r\n0,1,0,0,0,1,0,1\r\n0,1,2\r\n42\r\n";
    const ReadResult read = ReadModelText(text);
    EXPECT_EQ(read.fault, "Invalid Part Name");
    EXPECT_EQ(read.model.partCount, 2);
    ASSERT_EQ(read.model.parts.size(), 2U);
    EXPECT_EQ(read.model.parts[0].faces.size(), 1U);
    EXPECT_EQ(read.model.parts[0].frames[0].vertices.size(), 3U);
    EXPECT_TRUE(read.model.parts[1].name.empty());
    EXPECT_TRUE(read.model.parts[1].frames.empty());

    // One face short: everything up to the missing face is there.
    auto lines = BaseLines();
    lines[7] = "3,1,2,0";
    const ReadResult shortRead = ReadModelText(Join(lines));
    EXPECT_EQ(shortRead.fault, "Unexpected end of file");
    EXPECT_EQ(shortRead.model.parts[0].faces.size(), 1U);

    // A part count of 0 leaves the parts unsized.
    const ReadResult noParts = ReadModelText("C3DMODEL\r\n3\r\n0\r\n");
    EXPECT_EQ(noParts.fault, "No part count");
    EXPECT_EQ(noParts.model.header, "C3DMODEL");
    EXPECT_EQ(noParts.model.version, 3);
    EXPECT_TRUE(noParts.model.parts.empty());
}

TEST(ReadModel, HugeCountsInASmallFileEndEarlyWithoutReservingForThem) {
    const std::string text =
        "C3DMODEL\r\n3\r\n32767\r\nBODY\r\n0\r\n0\r\n32767,32767,32767,0\r\n1,0,0,0,0,t\r\n"
        "0,0,0,0,0,1,0,0\r\n";
    const ReadResult read = ReadModelText(text);
    EXPECT_EQ(read.fault, "Unexpected end of file");
    EXPECT_LE(read.model.parts.capacity(), 8U);
    EXPECT_LE(read.model.parts[0].frames.capacity(), 8U);
    EXPECT_LE(read.model.parts[0].frames[0].vertices.capacity(), 8U);
}

TEST(ReadModel, FileThatCannotBeOpenedTellsTheSystemsReason) {
    test::TempDir dir;
    test::WriteBytes(dir / "model.smf", Join(BaseLines()));
    const struct {
        std::string path;
        const char* reason;
    } cases[] = {
        {dir / "missing.smf", "No such file or directory"},
#ifndef _WIN32 // where Windows tells of no such file
        {dir / "model.smf/inside.smf", "Not a directory"},
#endif
        {dir.path().string(), "Is a directory"},
        {"", "no file name was given"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        const ReadResult read = ReadModelFile(c.path);
        EXPECT_EQ(read.fault, "File cannot be opened");
        EXPECT_EQ(read.found, c.reason);
        EXPECT_EQ(read.line, 0U);
        EXPECT_EQ(ReadFaultText(read, c.path), "File cannot be opened\r\n" + std::string(c.reason) + "\r\n" + c.path);
    }
}

#ifndef _WIN32
TEST(ReadModel, AFileThatMayNotBeReadSaysSo) {
    if (geteuid() == 0)
        GTEST_SKIP() << "root reads every file";
    test::TempDir dir;
    const std::string path = dir / "locked.smf";
    test::WriteBytes(path, Join(BaseLines()));
    std::filesystem::permissions(path, std::filesystem::perms::none);
    EXPECT_EQ(ReadModelFile(path).found, "Permission denied");
}
#endif

TEST(ReadModel, AFaultOnOneLineJoinsWhatWasFound) {
    auto lines = BaseLines();
    lines[3] = "x,50";
    const ReadResult read = ReadModelText(Join(lines));
    EXPECT_EQ(ReadFaultLine(read), "Invalid Auto Detail Flag: 'x' is not a whole number");
    EXPECT_EQ(ReadFaultText(read, "/m/a.smf"), "Invalid Auto Detail Flag \r\n'x' is not a whole number\r\n/m/a.smf, line 4");
}

TEST(ReadModel, FilesLargeEnoughToBeReadInSlicesComeBackWhole) {
    test::TempDir dir;
    for (const std::size_t size : {std::size_t{0}, std::size_t{1}, (std::size_t{40} << 20) + 7}) {
        SCOPED_TRACE(size);
        // Bytes that differ from slice to slice, so a slice in the wrong place shows.
        std::string bytes(size, '\0');
        for (std::size_t i = 0; i < size; ++i)
            bytes[i] = static_cast<char>((i * 2654435761U) >> 13);
        test::WriteBytes(dir / "big.bin", bytes);
        FileBytes read;
        ASSERT_TRUE(read.Read(dir / "big.bin"));
        EXPECT_TRUE(read.view() == bytes);
    }
}

TEST(ReadModel, AFileOfAnotherKindIsRefusedFromItsStartWhateverItsSize) {
    // Each of these files is 200 GB long, but holds no room on the disk: reading one whole
    // would ask for 200 GB of memory.
    constexpr std::uintmax_t kSize = std::uintmax_t{200} << 30;
    const std::vector<std::pair<const char*, std::string>> starts = {
        {"zeros from the first byte", ""},
        {"a program", "MZ\x90\0\x03"},
        {"one letter too many", "C3DMODELX\r\n4\r\n"},
        {"a quoted item that cannot become the word", "\"C3D"},
        {"blanks, then a word that differs at its end", "   c3dmodex"},
        {"blanks, then zeros", std::string(100, ' ')},
    };
    test::TempDir dir;
    ReadRules batch;
    batch.notSmfText = "Corrupted File or Not SMF";
    for (const auto& [what, start] : starts) {
        SCOPED_TRACE(what);
        test::WriteSparseFile(dir / "huge.smf", start, kSize);
        const ReadResult read = ReadModelFile(dir / "huge.smf");
        EXPECT_EQ(read.fault, "Not SMF");
        EXPECT_EQ(read.line, 1U);
        EXPECT_EQ(ReadModelFile(dir / "huge.smf", batch).fault, "Corrupted File or Not SMF");
    }
}

TEST(ReadModel, OnlyAStartThatRulesTheHeaderOutIsRefusedEarly) {
    // Where the start of the file cannot tell, the whole file decides, as for any file.
    const std::string model = Join(BaseLines()).substr(std::string("C3DMODEL").size());
    struct Case {
        std::string file;
        std::string fault;  // empty: the model reads
        bool startsLikeSmf; // what a drop, which reads the start alone, makes of it
    };
    const std::vector<Case> cases = {
        {std::string(5000, ' ') + "C3DMODEL" + model, "", true},
        {"C3DMODEL" + std::string(5000, ' ') + model, "", true},
        {"\"c3dmodel\"" + std::string(5000, 'x') + model, "", true},
        {std::string(5000, ' ') + "C3DMODELX" + model, "Not SMF", true},
        {"\r\n" + Join(BaseLines()), "Not SMF", false},
        {"", "Unexpected end of file", false},
        {"C3DMODEL", "Unexpected end of file", true},
    };
    test::TempDir dir;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file.substr(0, 40));
        test::WriteBytes(dir / "model.smf", c.file);
        const ReadResult read = ReadModelFile(dir / "model.smf");
        EXPECT_EQ(read.fault, c.fault);
        EXPECT_EQ(read.fault, ReadModelText(c.file).fault) << "the same as from memory";
        EXPECT_EQ(StartsLikeSmf(dir / "model.smf"), c.startsLikeSmf);
    }
    EXPECT_FALSE(StartsLikeSmf(dir / "none.smf"));
    EXPECT_FALSE(StartsLikeSmf(dir.path().string()));
}

#ifndef _WIN32 // the child under an address-space limit is a POSIX process
TEST(ReadModel, MemoryThatRunsOutEndsTheReadInAFaultThatNamesTheFile) {
    if (test::kSanitizerReservesMemory)
        GTEST_SKIP() << test::kNoLimitUnderSanitizer;
    test::TempDir dir;
    const std::string huge = dir / "huge.smf";
    test::WriteSparseFile(huge, "C3DMODEL\r\n4\r\n", std::uintmax_t{1} << 30);
    // A text that fits, but a model that does not: 4 million vertices of empty items, 8 bytes
    // each in the text and 32 in the model, so the limit strikes while vertices are read.
    const std::string many = "C3DMODEL\r\n3\r\n1\r\nBODY\r\n0\r\n0\r\n32767,128,1,0\r\n1,0,0,0,0,t\r\n" +
                             std::string(std::size_t{32767} * 128 * 8, ',') + "0,1,2\r\n";

    struct Case {
        const char* what;
        std::function<ReadResult()> read;
    };
    const std::vector<Case> cases = {
        {"the file's bytes", [&] { return ReadModelFile(huge); }},
        {"the model from memory", [&] { return ReadModelText(many); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const test::ChildEnd child = test::RunWithAddressSpace(std::size_t{16} << 20, [&] {
            const ReadResult read = c.read();
            return ReadFaultText(read, huge) + "|" + std::to_string(read.model.parts.size());
        });
        EXPECT_EQ(child.signal, 0);
        EXPECT_EQ(child.said, "Not enough memory to read\r\n" + huge + "|0");
    }
    // A fault in the file's content names the line too.
    ReadResult notSmf;
    notSmf.fault = "Not SMF";
    notSmf.line = 1;
    EXPECT_EQ(ReadFaultText(notSmf, huge), "Not SMF\r\n" + huge + ", line 1");
}
#endif

TEST(ReadModel, MarkerAndMaterialFactorRules) {
    // The marker in the first part makes the model v4a: every part from there on has a bump item.
    const std::string v4a = CrLf({"C3DMODEL",
                                  "4",
                                  "2",
                                  "0,50.000000",
                                  "A",
                                  "0",
                                  "0",
                                  "3,1,1,0",
                                  "v1",
                                  "2.5,0,0,0,0,A.TIF",
                                  "\"A_bump.TIF\"",
                                  "0,0,0,0,0,1,0,0",
                                  "1,0,0,0,0,1,1,0",
                                  "0,1,0,0,0,1,0,1",
                                  "0,1,2",
                                  "B",
                                  "0",
                                  "0",
                                  "3,1,1,0",
                                  "1,0,0,0,0,B.TIF",
                                  "\"B_bump.TIF\"",
                                  "0,0,0,0,0,1,0,0",
                                  "1,0,0,0,0,1,1,0",
                                  "0,1,0,0,0,1,0,1",
                                  "0,1,2"});
    const ReadResult read = ReadModelText(v4a);
    ASSERT_TRUE(read.ok()) << read.fault;
    EXPECT_EQ(read.model.version, 5);
    EXPECT_EQ(read.model.parts[0].marker, "v1");
    EXPECT_EQ(read.model.parts[0].materialFactor, 2.5F);
    EXPECT_EQ(read.model.parts[0].bumpName, "A_bump.TIF");
    EXPECT_TRUE(read.model.parts[1].marker.empty());
    EXPECT_EQ(read.model.parts[1].bumpName, "B_bump.TIF");

    // The marker in quotes is the marker all the same: an item's text excludes its quotes.
    std::string quoted = v4a;
    quoted.replace(quoted.find("\r\nv1\r\n"), 6, "\r\n\"v1\"\r\n");
    const ReadResult quotedRead = ReadModelText(quoted);
    ASSERT_TRUE(quotedRead.ok()) << quotedRead.fault;
    EXPECT_EQ(quotedRead.model.version, 5);
    EXPECT_EQ(quotedRead.model.parts[0].marker, "v1");
    EXPECT_EQ(quotedRead.model.parts[0].materialFactor, 2.5F);
    EXPECT_EQ(quotedRead.model.parts[1].bumpName, "B_bump.TIF");

    // "V1" in capitals, or any word, in the factor's place: dropped, the factor is 1.
    for (const char* word : {"V1", "shiny"}) {
        auto lines = BaseLines();
        lines[8] = std::string(word) + ",0.5,0.25,1,1,t";
        const ReadResult dropped = ReadModelText(Join(lines));
        ASSERT_TRUE(dropped.ok()) << word << ": " << dropped.fault;
        EXPECT_EQ(dropped.model.version, 4);
        EXPECT_EQ(dropped.model.parts[0].materialFactor, 1.0F);
        EXPECT_EQ(dropped.model.parts[0].specularComponent, 0.5F);
        EXPECT_EQ(dropped.model.parts[0].specularPower, 0.25F);
        EXPECT_EQ(dropped.model.parts[0].textureName, "t");
    }

    // The marker followed by a text item: the version is already 5 when the fault comes.
    auto lines = BaseLines();
    lines[8] = "v1\r\nx,0,0,0,0,t";
    const ReadResult weird = ReadModelText(Join(lines));
    EXPECT_EQ(weird.fault, "Weird String Error");
    EXPECT_EQ(weird.model.version, 5);
}

TEST(ReadModel, Version3HasNoAutoDetailLine) {
    const ReadResult read = ReadModelText(test::SmfText({{}}, 3));
    ASSERT_TRUE(read.ok()) << read.fault;
    EXPECT_EQ(read.model.version, 3);
    EXPECT_EQ(read.model.autoDetail, 0);
    EXPECT_EQ(read.model.pixelHeight, 0.0F);
}

TEST(ReadModel, LayoutDoesNotMatterOnlyTheItems) {
    WriteOptions options;
    auto canonical = [&](const std::string& text) {
        ReadResult read = ReadModelText(text);
        EXPECT_TRUE(read.ok()) << read.fault;
        return WriteModelText(read.model, options);
    };
    const std::string reference = canonical(Join(BaseLines()));
    // Counts on four lines, header and version on one, bare LF and lone CR line ends, leading
    // spaces, and text after the last face.
    EXPECT_EQ(
        canonical("C3DMODEL,4\r\n1\r\n0\r\n50\r\nBODY\r\n0\r\n0\r\n3\r\n1\r\n1\r\n0\r\n1,0,0,0,0,body.bmp\r\n"
                  "0,0,0,0,0,1,0,0,1,0,0,0,0,1,1,0\r\n0,1,0,0,0,1,0,1\r\n0,1,2\r\n"),
        reference);
    std::string lf = Join(BaseLines());
    for (std::size_t at = lf.find("\r\n"); at != std::string::npos; at = lf.find("\r\n", at))
        lf.erase(at, 1);
    EXPECT_EQ(canonical(lf), reference);
    std::string cr = Join(BaseLines());
    for (std::size_t at = cr.find("\r\n"); at != std::string::npos; at = cr.find("\r\n", at + 1))
        cr.erase(at + 1, 1);
    EXPECT_EQ(canonical(cr), reference);
    EXPECT_EQ(canonical("  " + Join(BaseLines()) + "junk,after\r\nC3DMODEL\r\n"), reference);
}

TEST(ReadModel, HeaderKeepsItsLetterCase) {
    auto lines = BaseLines();
    lines[0] = "c3dmodel";
    ReadResult read = ReadModelText(Join(lines));
    ASSERT_TRUE(read.ok()) << read.fault;
    EXPECT_EQ(read.model.header, "c3dmodel");
    EXPECT_EQ(WriteModelText(read.model, WriteOptions{}).substr(0, 10), "c3dmodel\r\n");
}

TEST(ReadModel, QuotedNamesAndABlankLineAmongVertices) {
    auto lines = BaseLines();
    lines[4] = "\"12\"";
    lines[9] = "\r\n0,0,0,0,0,1,0"; // one empty item, read as 0, shifts the values by one
    const ReadResult read = ReadModelText(Join(lines));
    ASSERT_TRUE(read.ok()) << read.fault;
    EXPECT_EQ(read.model.parts[0].name, "12");
    EXPECT_EQ(read.model.parts[0].frames[0].vertices[0].x, 0.0F);
    EXPECT_EQ(read.model.parts[0].frames[0].vertices[0].nz, 0.0F);
    EXPECT_EQ(read.model.parts[0].frames[0].vertices[0].u, 1.0F);
}

} // namespace
} // namespace quorvel
