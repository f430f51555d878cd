/*
 * Checks how a list of models is joined into one, either as the frames of a single part or as one
 * part per file. In both ways only the first part of each file is used and the first file decides
 * the shared values. The models are handed over by move, so a test notes what it needs from them
 * before the call.
 */
#include "operations/join_models.h"

#include <gtest/gtest.h>

#include "tests/support/test_support.h"

namespace quorvel {
namespace {

using test::PartShape;

TEST(JoinModels, AniMateListBecomesOnePartWithAFramePerFile) {
    std::vector<SmfModel> models;
    // Each file also has a second frame and a second part, Arm; neither may reach the result,
    // which has one part of three frames.
    for (int tag = 1; tag <= 3; ++tag)
        models.push_back(test::FixtureModel({{"Body", 3, 2, 1, "skin.bmp", tag}, {"Arm", 3, 1, 1}}));
    // The second file gets a different header and height to show that they are ignored.
    models[1].header = "c3dmodel";
    models[1].pixelHeight = 7.0F;
    const SmfModel joined = JoinModels(std::move(models), ListSelector::Ani);
    ASSERT_EQ(joined.parts.size(), 1U);
    EXPECT_EQ(joined.partCount, 1);
    EXPECT_EQ(joined.header, "C3DMODEL");
    EXPECT_EQ(joined.pixelHeight, 50.0F) << "the header values are the first file's";
    const SmfPart& part = joined.parts[0];
    EXPECT_EQ(part.name, "Body");
    EXPECT_EQ(part.textureName, "skin.bmp");
    ASSERT_EQ(part.frames.size(), 3U);
    EXPECT_EQ(part.frameCount, 3);
    // Frame 1 of part 1 of each file, in list order: z holds the file's tag, x the frame.
    for (std::size_t f = 0; f < 3; ++f) {
        EXPECT_EQ(part.frames[f].vertices[0].z, static_cast<float>(f + 1));
        EXPECT_EQ(part.frames[f].vertices[0].x, 1.0F);
    }
}

TEST(JoinModels, PartMateListBecomesTheFirstPartOfEachFile) {
    // Extra is dropped as a second part, but Box keeps both of its frames, unlike in the Ani list.
    std::vector<SmfModel> models{test::FixtureModel({{"Lid", 3, 1, 1, "wood.bmp"}, {"Extra"}}),
                                 test::FixtureModel({{"Box", 4, 2, 2, "metal.bmp"}})};
    const SmfModel joined = JoinModels(std::move(models), ListSelector::Merge);
    ASSERT_EQ(joined.parts.size(), 2U);
    EXPECT_EQ(joined.partCount, 2);
    EXPECT_EQ(joined.parts[0].name, "Lid");
    EXPECT_EQ(joined.parts[1].name, "Box");
    EXPECT_EQ(joined.parts[1].frames.size(), 2U);
    EXPECT_EQ(joined.parts[1].frameCount, 2);
    // Every part takes the first file's texture name, as the saved model will.
    EXPECT_EQ(joined.parts[1].textureName, "wood.bmp");
}

TEST(JoinModels, AnEmptyListOrFirstModelGivesAnEmptyModel) {
    for (const ListSelector list : {ListSelector::Ani, ListSelector::Merge}) {
        EXPECT_TRUE(JoinModels({}, list).parts.empty());
        // The first model has no parts, which empties the result even though the second one has a
        // part.
        std::vector<SmfModel> models(2);
        models[1] = test::FixtureModel({{"Body"}});
        EXPECT_TRUE(JoinModels(std::move(models), list).parts.empty());
    }
}

TEST(JoinModels, TheVerticesAreMovedNotCopied) {
    for (const ListSelector list : {ListSelector::Ani, ListSelector::Merge}) {
        std::vector<SmfModel> models{test::FixtureModel({{"A", 1000, 1, 1}}),
                                     test::FixtureModel({{"B", 1000, 1, 1}})};
        // A moved vector keeps its buffer, so equal addresses after the join prove that no
        // vertices were copied.
        const SmfVertex* first = models[0].parts[0].frames[0].vertices.data();
        const SmfVertex* second = models[1].parts[0].frames[0].vertices.data();
        const SmfModel joined = JoinModels(std::move(models), list);
        // The second file ends up as the second frame of the only part, or as the first frame of
        // the second part.
        const SmfFrame& lastFrame =
            list == ListSelector::Ani ? joined.parts[0].frames[1] : joined.parts[1].frames[0];
        EXPECT_EQ(joined.parts[0].frames[0].vertices.data(), first);
        EXPECT_EQ(lastFrame.vertices.data(), second);
    }
}

} // namespace
} // namespace quorvel
