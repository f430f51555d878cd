/*
 * Checks reading a list of SMF files into models in one call. The fixture writes small files into
 * a temporary folder, and the tests hand their paths to ReadBatch with a list kind: Ani demands
 * that later files agree with the first in their counts, Merge does not. Files are read in order
 * until the first fault or a stop request. The result then carries the models, the fault and its
 * place, or the cancelled flag, while callbacks report progress by file and by byte.
 */
#include "operations/read_batch.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <stop_token>

#include "tests/support/test_support.h"

namespace quorvel {
namespace {

using test::PartShape;

class ReadBatchTest : public ::testing::Test {
protected:
    // Returns the full path, as ReadBatch and the expected messages need it. Writing a name again
    // replaces the file, which the agreement test uses to give "second.smf" new contents for each
    // row.
    std::string File(const std::string& name, const std::vector<PartShape>& parts) {
        const std::string path = dir / name;
        test::WriteBytes(path, test::SmfText(parts));
        return path;
    }

    // GoogleTest builds a new fixture object for each test, so no files are shared between tests.
    test::TempDir dir;
};

TEST_F(ReadBatchTest, ReadsEveryFileInOrder) {
    const std::string a = File("a.smf", {{"A"}});
    const std::string b = File("b.smf", {{"B"}});
    std::vector<std::size_t> progress;
    // The callback gets the number of files finished, counted from 1, which gives 1 and 2 for two
    // files.
    const BatchResult batch = ReadBatch({a, b}, ListSelector::Ani,
                                        [&](std::size_t done, std::size_t) { progress.push_back(done); });
    ASSERT_TRUE(batch.ok()) << batch.fault->text;
    ASSERT_EQ(batch.models.size(), 2U);
    EXPECT_EQ(batch.models[0].parts[0].name, "A");
    EXPECT_EQ(batch.models[1].parts[0].name, "B");
    EXPECT_EQ(progress, (std::vector<std::size_t>{1, 2}));
}

TEST_F(ReadBatchTest, AniMateCountsMustAgreeAndTheFirstDifferenceWins) {
    const std::string first = File("first.smf", {{"A", 3, 1, 1}, {"B", 4, 1, 2}});
    const struct {
        std::vector<PartShape> second;
        const char* fault; // nullptr: the list agrees
        int line;          // of the counts that disagree
        const char* differs;
    } cases[] = {
        {{{"A", 3, 1, 1}, {"B", 4, 1, 3}}, "Face Count Mismatch in", 17, "face count 3, the first file has 2"},
        {{{"A", 5, 1, 1}, {"B", 4, 1, 3}}, "Vertex Count Mismatch in", 8, "vertex count 5, the first file has 3"},
        {{{"A", 3, 2, 1}, {"B", 4, 1, 2}}, "Frame Count Mismatch in", 8, "frame count 2, the first file has 1"},
        {{{"A", 3, 1, 1}, {"B", 4, 1, 2}, {"C"}}, "Part Count Mismatch in", 28, "part count 3, the first file has 2"},
        {{{"X", 3, 1, 1}}, nullptr, 0, nullptr}, // fewer parts, the shared ones agreeing
    };
    for (const auto& c : cases) {
        const std::string second = File("second.smf", c.second);
        const BatchResult batch = ReadBatch({first, second}, ListSelector::Ani);
        if (!c.fault) {
            EXPECT_TRUE(batch.ok());
            continue;
        }
        ASSERT_FALSE(batch.ok()) << c.fault;
        EXPECT_EQ(*batch.fault,
                  (Message{std::string(c.fault) + "\r\n" + second + ", line " + std::to_string(c.line) + "\r\n" +
                               c.differs,
                           "Source read error", MessageIcon::Information}));
        EXPECT_TRUE(batch.agreementFault);
        // The file is an index from 0, so 1 means the second path.
        EXPECT_EQ(batch.faultAt->file, 1U);
        EXPECT_EQ(batch.faultAt->differs, c.differs);
    }
}

TEST_F(ReadBatchTest, TheFirstFaultyFileEndsTheRead) {
    const std::string a = File("a.smf", {{"A", 3, 1, 1}});
    const std::string b = File("b.smf", {{"B", 4, 1, 1}});
    const std::string missing = dir / "gone.smf"; // never opened: the read stops at b
    const BatchResult batch = ReadBatch({a, b, missing}, ListSelector::Ani);
    EXPECT_EQ(batch.fault->text, "Vertex Count Mismatch in\r\n" + b + ", line 8\r\nvertex count 4, the first file has 3");
    // The file that disagreed counts among the models, since its counts could be compared only
    // after they were read.
    EXPECT_EQ(batch.models.size(), 2U);
}

// Under Ani the same two files would fail on the vertex count, 5 against 3.
TEST_F(ReadBatchTest, PartMateNeedsNoAgreement) {
    const std::string a = File("a.smf", {{"A", 3, 1, 1}});
    const std::string b = File("b.smf", {{"B", 5, 4, 2}, {"C"}});
    EXPECT_TRUE(ReadBatch({a, b}, ListSelector::Merge).ok());
}

TEST_F(ReadBatchTest, OtherFaultsNameTheFileToo) {
    const std::string a = File("a.smf", {{"A"}});
    const std::string foreign = dir / "foreign.smf";
    test::WriteBytes(foreign, "hello\r\n");
    const std::string broken = dir / "broken.smf";
    test::WriteBytes(broken, "C3DMODEL\r\n9\r\n");
    const std::string gone = dir / "gone.smf";
    // A file that cannot be opened has no line to point at, so its place is empty.
    const struct {
        std::string path;
        std::string text;
        std::string place; // after the path
    } cases[] = {
        {foreign, "Corrupted File or Not SMF\r\nthe file begins with 'hello'; an SMF file begins with C3DMODEL",
         ", line 1"},
        {broken, "Invalid version\r\nversion 9; SMF files are of version 2, 3 or 4", ", line 2"},
        {gone, "File cannot be opened\r\nNo such file or directory", ""},
    };
    for (const auto& c : cases) {
        for (const ListSelector list : {ListSelector::Ani, ListSelector::Merge}) {
            const BatchResult batch = ReadBatch({a, c.path}, list);
            ASSERT_FALSE(batch.ok());
            // Here the path and line come last, after the explanation; in an agreement fault they
            // stand between the title line and the difference.
            EXPECT_EQ(batch.fault->text, c.text + "\r\n" + c.path + c.place);
            EXPECT_EQ(batch.fault->title, "Source read error");
            EXPECT_FALSE(batch.agreementFault);
        }
    }
}

TEST_F(ReadBatchTest, TellsTheBytesReadAndStopsWhenAsked) {
    const std::string a = File("a.smf", {{"A", 3000}});
    const std::string b = File("b.smf", {{"B", 3000}});
    // The expected total comes from the sizes on disk, so the callback must be given the sum over
    // both files from its first call on.
    const auto total = std::filesystem::file_size(a) + std::filesystem::file_size(b);
    std::vector<std::uint64_t> told;
    BatchControl control;
    control.bytes = [&](std::uint64_t done, std::uint64_t all) {
        EXPECT_EQ(all, total);
        told.push_back(done);
    };
    ASSERT_TRUE(ReadBatch({a, b}, ListSelector::Merge, {}, control).ok());
    ASSERT_FALSE(told.empty());
    // Equal neighbours pass this check; only a count that goes backwards fails.
    EXPECT_TRUE(std::is_sorted(told.begin(), told.end()));
    EXPECT_EQ(told.back(), total);

    std::stop_source stop;
    // The stop is requested before the read starts, so the outcome does not depend on timing.
    stop.request_stop();
    control.stop = stop.get_token();
    const BatchResult stopped = ReadBatch({a, b}, ListSelector::Merge, {}, control);
    EXPECT_TRUE(stopped.cancelled);
    EXPECT_FALSE(stopped.ok());
    // A cancelled read is not ok and yet has no fault, so callers must look at cancelled before
    // they dereference the fault.
    EXPECT_FALSE(stopped.fault.has_value());
}

} // namespace
} // namespace quorvel
