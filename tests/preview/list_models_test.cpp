#include <gtest/gtest.h>

#include <filesystem>

#include "preview/list_models.h"
#include "preview/textures.h"
#include "tests/support/test_support.h"

namespace quorvel {
namespace {

using test::PartSpec;

TEST(ListModels, AniMateListBecomesOnePartWithAFramePerFile) {
    std::vector<SmfModel> models;
    for (int tag = 1; tag <= 3; ++tag)
        models.push_back(test::FixtureModel({{"Body", 3, 2, 1, "skin.bmp", tag}, {"Arm", 3, 1, 1}}));
    const SmfModel joined = AnimationOfList(models);
    ASSERT_EQ(joined.parts.size(), 1U);
    const SmfPart& part = joined.parts[0];
    EXPECT_EQ(part.name, "Body");
    ASSERT_EQ(part.frames.size(), 3U);
    EXPECT_EQ(part.frameCount, 3);
    // Frame 1 of part 1 of each file, in list order: z holds the file's tag, x the frame.
    for (std::size_t f = 0; f < 3; ++f) {
        EXPECT_EQ(part.frames[f].vertices[0].z, static_cast<float>(f + 1));
        EXPECT_EQ(part.frames[f].vertices[0].x, 1.0F);
    }
}

TEST(ListModels, PartMateListBecomesTheFirstPartOfEachFile) {
    const std::vector<SmfModel> models{test::FixtureModel({{"Lid", 3, 1, 1, "wood.bmp"}, {"Extra"}}),
                                       test::FixtureModel({{"Box", 4, 2, 2, "metal.bmp"}})};
    const SmfModel joined = PartsOfList(models);
    ASSERT_EQ(joined.parts.size(), 2U);
    EXPECT_EQ(joined.partCount, 2);
    EXPECT_EQ(joined.parts[1].name, "Box");
    EXPECT_EQ(joined.parts[1].frames.size(), 2U);
    // Every part takes the first file's texture name, as the saved model will.
    EXPECT_EQ(joined.parts[1].textureName, "wood.bmp");
    EXPECT_TRUE(PartsOfList({}).parts.empty());
    EXPECT_TRUE(AnimationOfList({}).parts.empty());
}

TEST(ListModels, ReadsTheListWithTheChecksOfItsSave) {
    test::TempDir dir;
    const std::string a = dir / "a.smf";
    const std::string b = dir / "b.smf";
    test::WriteBytes(a, test::SmfText({{"Body", 3}}));
    test::WriteBytes(b, test::SmfText({{"Body", 4}}));

    const ListModel animation = ReadListModel({a, b}, ListSelector::Ani);
    EXPECT_FALSE(animation.model.has_value());
    EXPECT_EQ(animation.fault, "Vertex Count Mismatch in\r\n" + b + ", line 8");

    const ListModel parts = ReadListModel({a, b}, ListSelector::Merge);
    ASSERT_TRUE(parts.model.has_value()) << parts.fault;
    EXPECT_EQ(parts.model->parts.size(), 2U);
    EXPECT_FALSE(ReadListModel({}, ListSelector::Merge).model.has_value());
}

} // namespace
} // namespace quorvel

namespace quorvel {
namespace {

TEST(Textures, FoundBesideTheModelOnly) {
    test::TempDir dir;
    test::WriteBytes(dir / "Wood.BMP", "picture");
    std::filesystem::create_directories(dir.path() / "sub");
    test::WriteBytes(dir / "sub/stone.bmp", "picture");
    const std::string folder = dir.path().string();
    struct Case {
        const char* name;
        std::optional<std::string> found;
    };
    for (const Case& c :
         {Case{"Wood.BMP", dir / "Wood.BMP"}, Case{"wood.bmp", dir / "Wood.BMP"},
          Case{"C:\\textures\\WOOD.bmp", dir / "Wood.BMP"}, Case{"../Wood.BMP", dir / "Wood.BMP"},
          Case{"stone.bmp", std::nullopt}, Case{"sub", std::nullopt}, Case{"", std::nullopt},
          Case{"..", std::nullopt}, Case{"missing.tif", std::nullopt}}) {
        const std::optional<std::string> found = TextureBeside(folder, c.name);
        ASSERT_EQ(found.has_value(), c.found.has_value()) << c.name;
        // Where names ignore letter case, the name as written is the same file.
        if (found) {
            EXPECT_TRUE(std::filesystem::equivalent(*found, *c.found)) << c.name << ": " << *found;
        }
    }
}

} // namespace
} // namespace quorvel
