/*
 * Checks the model checker's reports against small texts that are made by changing single lines of
 * one sound model. TwoParts holds that model as a list of lines, Lines applies numbered changes to
 * it, and CheckModelText turns the result into a report whose problems, counts and completeness
 * are compared. Every expected line number rests on the layout of TwoParts, so a line added there
 * shifts them. Further tests hold the checker to the reader's own faults and cover the folding of
 * repeats, textures, progress, stopping and the table of parts.
 */
#include "check/check_model.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <stop_token>

#include "check/part_table.h"
#include "model/read_file.h"
#include "tests/support/test_support.h"

namespace quorvel {

// The fault is not printed, so two problems that differ only there look the same in a failure
// message.
void PrintTo(const Problem& problem, std::ostream* os) {
    *os << problem.line << ": " << SeverityName(problem.severity) << ": " << problem.text;
}

namespace {

// A v4 model of two parts, one line per entry as the writers lay it out; lines from 1:
//   1-4 header, 5-8 part A's name to counts, 9 material, 10-12 vertices, 13 face,
//   14-17 part B's name to counts, 18 material, 19-24 two frames of three vertices, 25-26 faces.
std::vector<std::string> TwoParts() {
    // The counts line gives vertices, frames, faces and a last 0, so part B's "3,2,2,0" is 3
    // vertices in 2 frames and 2 faces. A vertex is x, y, z, then the normal's three values, then
    // U and V. The model must draw no warning by itself: the normals have length 1, the faces use
    // three different corners, and frame 2 of part B is frame 1 moved by 1 in z.
    return {"C3DMODEL",        "4",
            "2",               "0,50.000000",
            "A",               "0",
            "0",               "3,1,1,0",
            "1,0,0,0,0,",      "0,0,0,0,0,1,0,0",
            "1,0,0,0,0,1,1,0", "0,1,0,0,0,1,0,1",
            "0,1,2",           "B",
            "0",               "0",
            "3,2,2,0",         "1,0,0,0,0,",
            "0,0,0,0,0,1,0,0", "1,0,0,0,0,1,1,0",
            "0,1,0,0,0,1,0,1", "0,0,1,0,0,1,0,0",
            "1,0,1,0,0,1,1,0", "0,1,1,0,0,1,0,1",
            "0,1,2",           "2,1,0"};
}

// Every line gets its line end, the last one included.
std::string Joined(const std::vector<std::string>& lines) {
    std::string text;
    for (const std::string& line : lines)
        text += line + "\r\n";
    return text;
}

// A change to this text takes the line out.
const std::string kGone = "(gone)";

std::string Lines(std::vector<std::string> lines, const std::vector<std::pair<std::size_t, std::string>>& changes) {
    for (const auto& [line, text] : changes)
        lines[line - 1] = text;
    std::erase(lines, kGone);
    return Joined(lines);
}

using P = Problem;
constexpr Severity E = Severity::Error;
constexpr Severity W = Severity::Warning;
constexpr Severity N = Severity::Note;

// One row of the table: what is changed in the sound model, and the whole report that must come
// out.
struct Case {
    const char* what;
    std::vector<std::pair<std::size_t, std::string>> changes; // line (from 1), new text
    // In the order of the report, since the lists are compared as they stand.
    std::vector<Problem> problems;
    // False when the check gave up before the end of the file, whether at a line it could not
    // place or at a file that ended too soon.
    bool complete;
};

const std::vector<Case>& Cases() {
    // An error in one item does not end the check if the next line fits what comes next. In the
    // case that ends early, the line after the error holds 16 values, two vertices at once, so it
    // fits nothing and a note closes the list.
    static const std::vector<Case> cases = {
        {"a sound model", {}, {}, true},
        {"faults on three lines, each found again on the next line",
         {{10, "0,0,oops,0,0,1,0,0"}, {13, "0,1,x"}, {20, "1,0,0,0,0,1,1,1e39"}},
         {P{10, E, "Vert Z: 'oops' is not a number", "Vert Z"}, P{13, E, "Face v3: 'x' is not a whole number", "Face v3"},
          P{20, E, "V: '1e39' is too large for a number; the largest is 3.402823E+38", "V"}},
         true},
        {"a fault in a part's name, status and material",
         {{5, "12"}, {15, "x"}, {18, "1,0,x,0,0,"}},
         {P{5, E, "Invalid Part Name: '12' is a number; a part name that reads as one needs double quotes",
            "Invalid Part Name"},
          P{15, E, "Invalid Part Status: 'x' is not a whole number", "Invalid Part Status"},
          P{18, E, "Specular Light Power: 'x' is not a number", "Specular Light Power"}},
         true},
        {"a count of 0 on its own line, and the part after it checked",
         {{8, "3,1,0,0"}, {13, kGone}, {25, "0,1,9"}},
         {P{8, E, "Invalid Face Count: 0 faces; a part needs at least 1", "Invalid Face Count"},
          P{24, W, "face 1 of part B uses vertex index 9; the part has 3 vertices, indexed 0 to 2", ""}},
         true},
        {"a line that cannot be placed ends the check there",
         {{10, "0,0,x,0,0,1,0,0"}, {11, "1,0,0,0,0,1,1,0,1,0,0,0,0,1,1,0"}},
         {P{10, E, "Vert Z: 'x' is not a number", "Vert Z"},
          P{10, N, "the lines after line 10 do not hold what comes next; the rest of the file is not checked", ""}},
         false},
        {"the end of the file",
         {{26, ""}},
         {P{26, E, "Face v1: an empty item is not a whole number", "Face v1"}},
         true},
        {"warnings: normals, huge coordinates, degenerate faces, a frame like the one before",
         {{11, "1,0,0,0,0,0,1,0"},
          {12, "0,2000000,0,0,0,0.5,0,1"},
          {13, "0,1,1"},
          {22, "0,0,0,0,0,1,0,0"},
          {23, "1,0,0,0,0,1,1,0"},
          {24, "0,1,0,0,0,1,0,1"},
          {26, "0,1,0"}},
         {P{11, W, "vertex 2 of frame 1 of part A has a normal of length 0", ""},
          P{12, W, "vertex 3 of frame 1 of part A has a normal of length 0.5, not 1", ""},
          P{12, W, "vertex 3 of frame 1 of part A has y 2000000, beyond 1E+06", ""},
          P{13, W, "face 1 of part A uses vertex index 1 twice", ""},
          P{22, W, "frame 2 of part B is the same as frame 1", ""},
          P{26, W, "face 2 of part B uses vertex index 0 twice", ""}},
         true},
        {"a vertex broken over two lines reads, but not as the writers lay it out",
         {{11, "1,0,0,0,0,1\r\n1,0"}},
         {P{11, W, "vertex 2 of frame 1 of part A has 6 of its 8 values on its line; the rest are read from the next line",
            ""}},
         true},
        {"a vertex line short of its last value: the ones after it shift by one, and the faces run out",
         {{19, "0,0,0,0,0,1,0"}},
         {P{19, W, "vertex 1 of frame 1 of part B has 7 of its 8 values on its line; the rest are read from the next line",
            ""},
          P{21, W, "vertex 2 of frame 1 of part B has a normal of length 1.414214, not 1", ""},
          P{24, W, "vertex 2 of frame 2 of part B has a normal of length 1.414214, not 1", ""},
          P{26, W, "face 1 of part B uses vertex index 2 twice", ""},
          P{26, E, "Unexpected end of file: the file ends in face 2 of 2 of part 2 'B'", "Unexpected end of file"}},
         false},
        {"faces of no area, names alike and names that are no file names",
         {{5, "B/1"}, {14, "B/1"}, {21, "2,0,0,0,0,1,0,1"}},
         {P{5, W, "part name 'B/1' cannot be a file name as it stands; Part-strip would write 'B_1'", ""},
          P{14, W, "part 2 has the same name as part 1, 'B/1'", ""},
          P{14, W, "part name 'B/1' cannot be a file name as it stands; Part-strip would write 'B_1'", ""},
          P{25, W, "face 1 of part B/1 has no area in frame 1", ""},
          P{26, W, "face 2 of part B/1 has no area in frame 1", ""}},
         true},
    };
    return cases;
}

TEST(CheckModel, FindsEveryProblemAndGoesOnWhereTheLayoutAllows) {
    for (const Case& c : Cases()) {
        SCOPED_TRACE(c.what);
        const CheckReport report = CheckModelText(Lines(TwoParts(), c.changes), "");
        EXPECT_EQ(report.problems, c.problems);
        EXPECT_EQ(report.complete, c.complete);
        // The totals are worked out from the expected list, with notes in neither count. This
        // holds because no case here repeats a problem often enough to be folded; a folded line
        // stands for several warnings.
        std::size_t errors = 0, warnings = 0;
        for (const Problem& p : c.problems) {
            errors += p.severity == E ? 1 : 0;
            warnings += p.severity == W ? 1 : 0;
        }
        EXPECT_EQ(report.errors, errors);
        EXPECT_EQ(report.warnings, warnings);
    }
}

// Whatever the file, the check's first error is the reader's fault, on the reader's line.
TEST(CheckModel, TheFirstErrorIsTheReadersFault) {
    // One change each, and each must make the model unreadable. They go through the file from its
    // first line to the last face.
    const std::vector<std::pair<std::size_t, std::string>> spoils = {
        {1, "MODEL"}, {2, "7"},          {2, "x"},        {3, "0"},          {3, "x"},
        {4, "x,50"},  {4, "0,x"},        {5, ""},         {6, "x"},          {7, "x"},
        {8, "0,1,1,0"}, {8, "3,0,1,0"},  {8, "x,1,1,0"},  {8, "3,1,1,x"},    {9, "v1"},
        {9, "1e39,0,0,0,0,"}, {9, "1,0,0,0,x,"}, {10, "0,0,0,0,0,0,0,x"}, {13, "0,1"}, {13, "0,1,2.5"},
        {17, "3,2,x,0"}, {26, "2,1"},
    };
    for (const auto& [line, text] : spoils) {
        SCOPED_TRACE(testing::Message() << line << ": " << text);
        const std::string bytes = Lines(TwoParts(), {{line, text}});
        // The reader stops at its first fault, so it gives one text, line and fault to hold the
        // checker to.
        const ReadResult read = ReadModelItemByItem(bytes);
        // A change that the reader accepts would leave nothing to compare, so it ends the test
        // here.
        ASSERT_FALSE(read.ok());
        const CheckReport report = CheckModelText(bytes, "");
        ASSERT_FALSE(report.problems.empty());
        // Warnings may stand before the first error, as the checker also reports what the reader
        // lets pass.
        const auto first = std::find_if(report.problems.begin(), report.problems.end(),
                                        [](const Problem& p) { return p.severity == E; });
        ASSERT_NE(first, report.problems.end());
        EXPECT_EQ(first->text, ReadFaultLine(read));
        EXPECT_EQ(first->line, read.line);
        EXPECT_EQ(first->fault, read.fault);
    }
}

TEST(CheckModel, RepeatedProblemsAreFoldedAndTheListIsCapped) {
    // Part B's faces all out of range: three told, the rest folded into one line.
    std::vector<std::string> lines = TwoParts();
    lines[16] = "3,1,8,0";
    lines.erase(lines.begin() + 21, lines.begin() + 24); // one frame
    lines.erase(lines.end() - 2, lines.end());
    for (int f = 0; f < 8; ++f)
        lines.push_back("0,1," + std::to_string(10 + f));
    const std::string bytes = Joined(lines);
    CheckReport report = CheckModelText(bytes, "");
    ASSERT_EQ(report.problems.size(), 4U);
    EXPECT_EQ(report.problems[2].text, "face 3 of part B uses vertex index 12; the part has 3 vertices, indexed 0 to 2");
    EXPECT_EQ(report.problems[3], (P{25, W, "and 5 more like this in part B", ""}));
    EXPECT_EQ(report.warnings, 8U);
    EXPECT_EQ(Verdict(report), "0 errors, 8 warnings");

    CheckOptions two;
    two.maxProblems = 2;
    report = CheckModelText(bytes, "", two);
    EXPECT_EQ(report.problems.size(), 2U);
    // Counts entries after folding: 4 made and 2 listed leave 2. The number of warnings stays 8,
    // as neither folding nor the limit changes the totals.
    EXPECT_EQ(report.unlisted, 2U);
    EXPECT_EQ(report.warnings, 8U);
}

TEST(CheckModel, TexturesAreLookedForBesideTheModel) {
    test::TempDir dir;
    test::WriteBytes(dir / "wood.bmp", "BM");
    // The first name differs from the file wood.bmp in its case only and must count as found. The
    // second has no file.
    const std::string bytes = Lines(TwoParts(), {{9, "1,0,0,0,0,WOOD.BMP"}, {18, "1,0,0,0,0,stone.tif"}});
    test::WriteBytes(dir / "model.smf", bytes);
    const CheckReport report = CheckModelFile(dir / "model.smf");
    // The two bytes in wood.bmp are no picture, yet bring no warning: only whether the file is
    // there matters.
    EXPECT_EQ(report.problems,
              (std::vector<Problem>{P{18, W, "texture 'stone.tif' of part B is not beside the model", ""}}));
    EXPECT_EQ(Verdict(report), "0 errors, 1 warning");
}

TEST(CheckModel, AFileThatCannotBeOpenedIsOneError) {
    test::TempDir dir;
    const CheckReport report = CheckModelFile(dir / "none.smf");
    EXPECT_EQ(report.problems,
              (std::vector<Problem>{
                  P{0, E, "File cannot be opened: No such file or directory", "File cannot be opened"}}));
    EXPECT_EQ(Verdict(report), "1 error, 0 warnings");
}

// A part of many vertices, so that the walk looks at its stop and tells its progress on the way.
std::string Large() {
    // The numbers are vertices, frames and faces: 30000 vertices in one frame, and one face.
    return test::SmfText({{"Big", 30000, 1, 1}});
}

// The total is twice the size of the text: progress up to the size comes before the walk, and
// progress beyond it from the walk itself. For 1000 bytes the total would be 2000, and a value of
// 1500 would be halfway through the walk.
TEST(CheckModel, TellsItsProgressUpToTheWhole) {
    std::vector<std::pair<std::uint64_t, std::uint64_t>> told;
    CheckOptions options;
    options.progress = [&](std::uint64_t done, std::uint64_t total) { told.emplace_back(done, total); };
    const std::string bytes = Large();
    const CheckReport report = CheckModelText(bytes, "", options);
    EXPECT_TRUE(report.complete);
    // Fewer reports could not show a beginning, something between and the end.
    ASSERT_GE(told.size(), 3U);
    for (std::size_t i = 0; i < told.size(); ++i) {
        EXPECT_EQ(told[i].second, 2 * bytes.size()) << i;
        if (i > 0) {
            // Equal values may follow each other, but progress may not go back.
            EXPECT_LE(told[i - 1].first, told[i].first) << i;
        }
    }
    // Looks for a value strictly inside the second half, as a report at its very start or end
    // would not show that the walk tells anything on its way.
    EXPECT_TRUE(std::any_of(told.begin(), told.end(),
                            [&](const auto& t) { return t.first > bytes.size() && t.first < 2 * bytes.size(); }))
        << "nothing told while walking";
    EXPECT_EQ(told.back().first, told.back().second);
}

// A stop asked for before the check, and one asked for while it walks the file.
TEST(CheckModel, AStopEndsTheCheckCancelled) {
    const std::string bytes = Large();
    {
        std::stop_source stop;
        stop.request_stop();
        CheckOptions options;
        options.stop = stop.get_token();
        const CheckReport report = CheckModelText(bytes, "", options);
        EXPECT_TRUE(report.cancelled);
        EXPECT_FALSE(report.complete);
        // With the stop asked for beforehand, nothing may be reported at all.
        EXPECT_TRUE(report.problems.empty());
    }
    // A stop source cannot be reset once it has been asked, so the second run needs a new one.
    std::stop_source stop;
    CheckOptions options;
    options.stop = stop.get_token();
    bool walking = false;
    options.progress = [&](std::uint64_t done, std::uint64_t /*total*/) {
        // Past the size of the text the walk has begun, so the stop comes from within the check
        // while it is working. The flag asks only once and later proves that this point was
        // reached; without it a stop that was not asked for would be hard to tell from one
        // ignored.
        if (done > bytes.size() && !walking) {
            walking = true;
            stop.request_stop();
        }
    };
    const CheckReport report = CheckModelText(bytes, "", options);
    EXPECT_TRUE(walking);
    EXPECT_TRUE(report.cancelled);
    EXPECT_FALSE(report.complete);
}

TEST(PartTable, TellsEachPartsCountsTextureBoxAndSkippedFaces) {
    // Vertex index 7 is out of range for part B's 3 vertices. The reader skips such a face and
    // still succeeds, so the model can be put in a table.
    const std::string bytes = Lines(TwoParts(), {{9, "1,0,0,0,0,wood.bmp"}, {26, "2,1,7"}});
    const ReadResult read = ReadModelText(bytes);
    ASSERT_TRUE(read.ok()) << read.fault;
    const std::vector<PartRow> rows = PartTable(read.model);
    ASSERT_EQ(rows.size(), 2U);
    EXPECT_EQ(rows[1].frames, 2U);
    EXPECT_EQ(rows[1].skippedFaces, 1U);
    EXPECT_EQ(BoundsText(rows[1]), "0,0,0 .. 1,1,1"); // both frames' union
    // Part B still shows 2 faces although one was skipped, and a part without a texture shows a
    // dash. The widths are compared too: each column is as wide as its longest entry.
    EXPECT_EQ(PartTableText(rows), "#  name  vertices  faces  frames  texture   bounding box\n"
                                   "1  A            3      1       1  wood.bmp  0,0,0 .. 1,1,0\n"
                                   "2  B            3      2       2  -         0,0,0 .. 1,1,1\n");
}

} // namespace
} // namespace quorvel
