/*
 * Checks the totals gathered from a model and the save that writes a copy under a new name. Each
 * save test works in a temporary folder and compares the returned outcome with what is on disk;
 * listing the folder also reveals a leftover partial file. The failing and stopped saves must
 * leave an older copy as it was, and a stopped one must leave the model unchanged too.
 */
#include "operations/format.h"

#include <gtest/gtest.h>

#ifndef _WIN32
#include <sys/resource.h>

#include <csignal>
#endif

#include <stop_token>

#include "model/read_file.h"
#include "model/write_steps.h"
#include "tests/support/test_support.h"

namespace quorvel {
namespace {

using test::PartShape;

SmfModel Model(const std::vector<PartShape>& parts) {
    return test::FixtureModel(parts);
}

TEST(FormatStats, TotalsOverPartsAndFramesFromPartOne) {
    // Vertices count once per frame and faces once per part: 100 times 24 plus 20 gives 2420
    // vertices, while the faces are just 5 plus 6. The frame count and the animated flag come from
    // the first part alone, so in the last case the ten frames of B add 30 vertices but the model
    // still counts as not animated.
    const struct {
        std::vector<PartShape> parts;
        std::int64_t vertices, faces;
        std::int16_t frames;
        bool animated;
    } cases[] = {
        {{{"A", 10, 1, 5}, {"B", 20, 1, 6}, {"C", 30, 1, 7}}, 60, 18, 1, false},
        {{{"A", 100, 24, 5}, {"B", 20, 1, 6}}, 2420, 11, 24, true},
        {{{"A", 400, 200, 1}}, 80000, 1, 200, true},
        {{{"A", 3, 1, 1}, {"B", 3, 10, 1}}, 33, 2, 1, false},
    };
    for (const auto& c : cases) {
        const FormatStats stats = FillFormatStats(Model(c.parts));
        EXPECT_EQ(stats.version, 4);
        EXPECT_EQ(stats.partCount, static_cast<std::int16_t>(c.parts.size()));
        EXPECT_EQ(stats.vertices, c.vertices);
        EXPECT_EQ(stats.faces, c.faces);
        EXPECT_EQ(stats.frames, c.frames);
        EXPECT_EQ(stats.animated, c.animated);
    }
    // Totals beyond 32-bit counts: the 16-bit counts can describe them.
    SmfModel huge;
    // Only the count fields are filled and no vertices exist, so the totals must come from the
    // counts. The sum is about 3.2 trillion, far past 32 bits.
    huge.parts.resize(3000);
    for (SmfPart& part : huge.parts) {
        part.vertexCount = 32767;
        part.frameCount = 32767;
    }
    EXPECT_EQ(FillFormatStats(huge).vertices, 3000LL * 32767 * 32767);

    SmfModel v4a = Model({{}});
    v4a.version = 5;
    EXPECT_EQ(FillFormatStats(v4a).version, 5);
}

TEST(WriteFormat, SavesNewPlusTheTitleBesideTheModel) {
    test::TempDir dir;
    SmfModel model = Model({{}});
    // The file name is New followed by the title without its space.
    const Outcome outcome = WriteFormat("My Barrel.smf", model, WriteOptions{}, dir.path().string());
    EXPECT_EQ(outcome.message, (Message{"Saved as : NewMyBarrel.smf !", "Done", MessageIcon::Information}));
    EXPECT_TRUE(outcome.done);
    EXPECT_EQ(dir.Files(), std::vector<std::string>{"NewMyBarrel.smf"});
    EXPECT_EQ(test::ReadBytes(dir / "NewMyBarrel.smf"), test::SmfText({{}}));

    // Saving again replaces the copy without asking.
    test::WriteBytes(dir / "NewMyBarrel.smf", "older");
    WriteFormat("My Barrel.smf", model, WriteOptions{}, dir.path().string());
    EXPECT_EQ(test::ReadBytes(dir / "NewMyBarrel.smf"), test::SmfText({{}}));
}

TEST(WriteFormat, RefusesWithoutAFile) {
    test::TempDir dir;
    SmfModel model = Model({{}});
    // Both titles stand for no file; the save stops before it creates anything, so the folder
    // stays empty.
    for (const char* title : {"*.SMF", ""}) {
        const Outcome outcome = WriteFormat(title, model, WriteOptions{}, dir.path().string());
        EXPECT_EQ(outcome.message, (Message{"No File Selected", "note", MessageIcon::Information}));
        EXPECT_FALSE(outcome.done);
    }
    EXPECT_TRUE(dir.Files().empty());
}

TEST(WriteFormat, AFileThatCannotBeWrittenIsReported) {
    test::TempDir dir;
    SmfModel model = Model({{}});
    // The missing folder is not created. The message gives the bare file name and the system's
    // reason, not the full path.
    const Outcome outcome = WriteFormat("x.smf", model, WriteOptions{}, dir / "no such folder");
    EXPECT_EQ(outcome.message, (Message{"Cannot write file\r\nNewx.smf: No such file or directory",
                                        "File Not Saved", MessageIcon::Exclamation}));
    EXPECT_TRUE(outcome.written.empty());
    EXPECT_FALSE(outcome.done);
}

#ifndef _WIN32 // a file-size limit is a POSIX resource limit
TEST(WriteFormat, AFaultWhileWritingKeepsTheOlderFile) {
    test::TempDir dir;
    test::WriteBytes(dir / "Newbig.smf", "older copy");
    SmfModel model = Model({{"BIG", 200, 1, 1}});

    // A file-size limit makes the write fail part-way, as a full disk would.
    rlimit saved{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
    // Going past the limit raises SIGXFSZ, which ends the process by default; when it is ignored,
    // the write fails with an error that the save can report.
    const auto previous = std::signal(SIGXFSZ, SIG_IGN);
    rlimit small = saved;
    // Only the soft limit is lowered, so the old one can be put back without privileges. The 200
    // vertex lines of eight values need at least 17 bytes each, 3,400 in all, so the write cannot
    // fit in 1,000.
    small.rlim_cur = 1000;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    const Outcome outcome = WriteFormat("big.smf", model, WriteOptions{}, dir.path().string());
    // The limit holds for the whole process, so it is lifted before the checks and whatever they
    // write.
    setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, previous);

    EXPECT_EQ(outcome.message.text, "Cannot write file\r\nNewbig.smf: File too large");
    EXPECT_EQ(test::ReadBytes(dir / "Newbig.smf"), "older copy");
    EXPECT_EQ(dir.Files(), std::vector<std::string>{"Newbig.smf"}); // no partial file left
}
#endif

TEST(WriteFormat, AStoppedSaveLeavesTheFileAndTheModelAsTheyWere) {
    test::TempDir dir;
    test::WriteBytes(dir / "Newbody.smf", "the old file");
    // Large enough to be handed on in several pieces, with a texture that v4a renames.
    SmfModel model = Model({{"A", 30000, 3, 30000, "wall.bmp"}, {"B", 3, 1, 1, "stone.bmp"}});
    // v4a would set this to 0, so together with the texture names it shows whether the rules
    // touched the model of a stopped save.
    model.autoDetail = 1;
    const SmfModel original = model;
    std::stop_source stop;
    std::size_t told = 0;
    WriteControl control;
    control.stop = stop.get_token();
    // The stop is requested from inside the save, at the second report. The count must still be 2
    // afterwards: no progress is reported once the stop is seen.
    control.progress = [&](std::size_t done, std::size_t total) {
        EXPECT_LE(done, total);
        if (++told == 2)
            stop.request_stop(); // half-way through
    };
    const Outcome outcome = WriteFormat(
        "body", model, WriteOptions{OutputVersion::V4a, BumpNaming::WithBump, FaceType::Normalized},
        dir.path().string(), ExistingFiles::Replace, control);
    EXPECT_TRUE(outcome.cancelled);
    EXPECT_FALSE(outcome.done);
    EXPECT_EQ(told, 2U);
    EXPECT_EQ(test::ReadBytes(dir / "Newbody.smf"), "the old file");
    EXPECT_EQ(dir.Files(), std::vector<std::string>{"Newbody.smf"}) << "no temporary left";
    EXPECT_TRUE(model == original);

    // Not stopped, the same call saves.
    std::size_t last = 0;
    // A stop request cannot be taken back, so the old token would cancel this save as well; an
    // empty token never asks for a stop.
    control.stop = {};
    control.progress = [&](std::size_t done, std::size_t) { last = done; };
    EXPECT_TRUE(WriteFormat("body", model,
                            WriteOptions{OutputVersion::V4a, BumpNaming::WithBump, FaceType::Normalized},
                            dir.path().string(), ExistingFiles::Replace, control)
                    .done);
    // Progress is counted in lines, and the last report must reach the full count.
    EXPECT_EQ(last, LineCount(model));
    EXPECT_EQ(test::ReadBytes(dir / "Newbody.smf").substr(0, 10), "C3DMODEL\r\n");
}

} // namespace
} // namespace quorvel
