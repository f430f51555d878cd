/*
 * Joins the first parts of several models into one SMF file and compares the saved bytes with the
 * expected lines. Models builds the inputs in memory, then WriteAni turns them into frames of one
 * part or WriteMerge sets their parts one after another. The last number of a fixture part returns
 * as the third argument of VertexLine, so a vertex line shows which input it came from.
 */
#include "operations/write_joined.h"

#include <gtest/gtest.h>

#include "model/read_file.h"
#include "tests/support/test_support.h"

namespace quorvel {
namespace {

using test::CrLf;
using test::PartShape;
using test::VertexLine;

// Keeps the order of the outer list, which matters to both joins: the first model supplies the
// texture, and frames or parts follow in list order.
std::vector<SmfModel> Models(const std::vector<std::vector<PartShape>>& files) {
    std::vector<SmfModel> models;
    for (const auto& parts : files)
        models.push_back(test::FixtureModel(parts));
    return models;
}

TEST(WriteAni, FirstFramesOfTheFilesBecomeTheFrames) {
    test::TempDir dir;
    // Two parts and two frames each: only part 1 and its frame 1 of every file are used.
    auto models = Models({{{"a", 2, 2, 1, "a.bmp", 1}, {"a2"}},
                          {{"b", 2, 2, 1, "b.bmp", 2}, {"b2"}},
                          {{"c", 2, 2, 1, "c.bmp", 3}}});
    // The expected 2,3,1,0 means 2 vertices, 3 frames and 1 face: the frame count is the number of
    // models, not the 2 frames that a, b and c hold. Part name and texture come from the first
    // model.
    const Outcome outcome = WriteAni("walk", std::move(models), WriteOptions{}, dir.path().string());
    EXPECT_EQ(outcome.message, (Message{"File Saved as : walk.SMF !", "Done", MessageIcon::Information}));
    EXPECT_EQ(test::ReadBytes(dir / "walk.SMF"),
              CrLf({"C3DMODEL", "4", "1", "0,50.000000", "a", "0", "0", "2,3,1,0", "1,0,0,0,0,a.bmp",
                    VertexLine(1, 1, 1), VertexLine(1, 2, 1), VertexLine(1, 1, 2), VertexLine(1, 2, 2),
                    VertexLine(1, 1, 3), VertexLine(1, 2, 3), "0,1,2"}));
}

TEST(WriteAni, V4aWritesTheMarker) {
    test::TempDir dir;
    auto models = Models({{{"a"}}});
    WriteAni("one", std::move(models),
             WriteOptions{OutputVersion::V4a, BumpNaming::NoBump, FaceType::Unchanged}, dir.path().string());
    // The lines before v1 take 47 bytes with their line ends, so 50 bytes reach the marker and
    // stop short of the texture line.
    EXPECT_EQ(test::ReadBytes(dir / "one.SMF").substr(0, 50),
              CrLf({"C3DMODEL", "4", "1", "0,50.000000", "a", "0", "0", "3,1,1,0", "v1"}).substr(0, 50));
}

TEST(WriteMerge, FirstPartsOfTheFilesWithTheFirstTexture) {
    test::TempDir dir;
    auto models =
        Models({{{"body", 1, 1, 1, "body.bmp", 1}, {"extra"}}, {{"wheel", 2, 2, 2, "wheel.bmp", 2}}});
    // Both values are made to differ from the first model, so the expected C3DMODEL and
    // 0,50.000000 show that the file header is taken from models[0].
    models[1].header = "c3dmodel";
    models[1].pixelHeight = 7.0F;
    const Outcome outcome = WriteMerge(
        "my part", std::move(models),
        WriteOptions{OutputVersion::V4a, BumpNaming::WithBump, FaceType::Unchanged}, dir.path().string());
    EXPECT_EQ(outcome.message.text, "File Saved as : mypart.SMF !");
    // wheel keeps its own 2 vertices, 2 frames and 2 faces but loses wheel.bmp: both parts carry
    // the first texture, written as BODY.TIF with a quoted bump line after it.
    EXPECT_EQ(test::ReadBytes(dir / "mypart.SMF"), CrLf({"C3DMODEL",
                                                         "4",
                                                         "2",
                                                         "0,50.000000", //
                                                         "body",
                                                         "0",
                                                         "0",
                                                         "1,1,1,0",
                                                         "v1",
                                                         "1,0,0,0,0,BODY.TIF",
                                                         "\"BODY_bump.TIF\"", //
                                                         VertexLine(1, 1, 1),
                                                         "0,1,2", //
                                                         "wheel",
                                                         "0",
                                                         "0",
                                                         "2,2,2,0",
                                                         "v1",
                                                         "1,0,0,0,0,BODY.TIF",
                                                         "\"BODY_bump.TIF\"", //
                                                         VertexLine(1, 1, 2),
                                                         VertexLine(1, 2, 2),
                                                         VertexLine(2, 1, 2),
                                                         VertexLine(2, 2, 2),
                                                         "0,1,2",
                                                         "0,1,2"}));
}

TEST(WriteJoined, RefusalsAndNames) {
    for (const char* base : {"", "*.SMF"}) {
        test::TempDir dir;
        auto models = Models({{{"a"}}});
        EXPECT_EQ(WriteAni(base, std::move(models), WriteOptions{}, dir.path().string()).message,
                  (Message{"No Base Name", "File Not Saved", MessageIcon::Exclamation}));
        // std::move is just a cast, so the vector stays full unless the callee takes its contents.
        // WriteMerge is given the same models next.
        ASSERT_EQ(models.size(), 1U) << "a refusal leaves the models as they were";
        EXPECT_EQ(WriteMerge(base, std::move(models), WriteOptions{}, dir.path().string()).message.text,
                  "No Base Name");
        EXPECT_TRUE(dir.Files().empty());
    }
    test::TempDir dir;
    EXPECT_EQ(WriteMerge("walk.smf", Models({{{"a"}}}), WriteOptions{}, dir.path().string()).written,
              std::vector<std::string>{"walk.smf"});
    // Three spaces pass the base name check because they are not an empty text. Spaces are dropped
    // from the name afterwards, which leaves the extension alone.
    EXPECT_EQ(WriteAni("   ", Models({{{"a"}}}), WriteOptions{}, dir.path().string()).written,
              std::vector<std::string>{".SMF"});
}

} // namespace
} // namespace quorvel
