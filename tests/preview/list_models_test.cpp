/*
 * Checks what the preview loads before it draws: the model made from a list of files, and the
 * textures that go with it. ReadListModel takes the paths and the kind of save, and returns either
 * a model or the fault text. For textures, TextureBeside finds a file in the model's folder and
 * TextureBudget decides whether a picture still fits. The budget's count of refused pictures is
 * the kind of number TexturesLeftOutText puts into words.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include <algorithm>

#include "preview/list_models.h"
#include "preview/preview_texts.h"
#include "preview/textures.h"
#include "tests/support/test_support.h"

namespace quorvel {
namespace {

using test::PartShape;

TEST(ListModels, ReadsTheListWithTheChecksOfItsSave) {
    test::TempDir dir;
    const std::string a = dir / "a.smf";
    const std::string b = dir / "b.smf";
    test::WriteBytes(a, test::SmfText({{"Body", 3}}));
    test::WriteBytes(b, test::SmfText({{"Body", 4}}));

    // An animation needs the same vertex count in each file, so 3 against 4 is refused, and the
    // fault names the second file and its line.
    const ListModel animation = ReadListModel({a, b}, ListSelector::Ani);
    EXPECT_FALSE(animation.model.has_value());
    EXPECT_EQ(animation.fault, "Vertex Count Mismatch in\r\n" + b + ", line 8\r\nvertex count 4, the first file has 3");

    // A merge keeps the files as separate parts, so the same two files are accepted with their
    // different counts.
    const ListModel parts = ReadListModel({a, b}, ListSelector::Merge);
    ASSERT_TRUE(parts.model.has_value()) << parts.fault;
    EXPECT_EQ(parts.model->parts.size(), 2U);
    EXPECT_EQ(parts.model->parts[1].vertexCount, 4) << "joined as the save joins them";
    // An empty list gives no model rather than an empty one.
    EXPECT_FALSE(ReadListModel({}, ListSelector::Merge).model.has_value());
}

} // namespace
} // namespace quorvel

namespace quorvel {
namespace {

TEST(Textures, PicturesTakeFromOneBudgetInTheOrderTheyCome) {
    const struct {
        std::uint64_t budget;
        std::vector<std::uint64_t> sizes;
        std::vector<bool> taken;
    } cases[] = {
        {100, {60, 50, 40}, {true, false, true}}, // a later, smaller one still fits
        {100, {100, 1}, {true, false}},           // exactly full
        {100, {101}, {false}},
        {kTextureBudgetBytes, {64 << 20, 64 << 20, 64 << 20, 64 << 20, 64 << 20}, {true, true, true, true, false}},
    };
    // With a budget of 100, the 60 leaves 40; the 50 is refused and takes nothing, so the 40 still
    // fits exactly. In the last case each picture is 64 MiB: four fill the budget and the fifth is
    // left out.
    for (const auto& c : cases) {
        TextureBudget budget(c.budget);
        std::vector<bool> taken;
        for (const std::uint64_t size : c.sizes)
            taken.push_back(budget.Take(size));
        EXPECT_EQ(taken, c.taken);
        EXPECT_EQ(budget.LeftOut(), static_cast<std::size_t>(std::count(taken.begin(), taken.end(), false)));
    }
    TextureBudget budget(100);
    ASSERT_TRUE(budget.Take(80));
    // Without this only 20 would be left and the next picture would be refused.
    budget.GiveBack(80); // a picture that could not be read after all
    EXPECT_TRUE(budget.Take(100));
}

TEST(Textures, TheNoteOnPicturesLeftOut) {
    // No picture left out means no note at all.
    EXPECT_EQ(TexturesLeftOutText(0), "");
    EXPECT_EQ(TexturesLeftOutText(1),
              "1 texture not shown (over the preview's 256 MiB for textures): its parts in their colour");
    EXPECT_EQ(TexturesLeftOutText(3),
              "3 textures not shown (over the preview's 256 MiB for textures): their parts in their colour");
}

TEST(Textures, FoundBesideTheModelOnly) {
    test::TempDir dir;
    test::WriteBytes(dir / "Wood.BMP", "picture");
    std::filesystem::create_directories(dir.path() / "sub");
    // This picture lies one folder deeper, so asking for its bare name must find nothing.
    test::WriteBytes(dir / "sub/stone.bmp", "picture");
    const std::string folder = dir.path().string();
    struct Case {
        const char* name;
        std::optional<std::string> found;
    };
    // Only the last piece of the name counts, after a slash or a backslash, so a path from another
    // machine or one with dots still leads to the model's own folder. Letter case is ignored.
    // "sub" is there but is a folder, and an empty name or ".." names no picture.
    for (const Case& c :
         {Case{"Wood.BMP", dir / "Wood.BMP"}, Case{"wood.bmp", dir / "Wood.BMP"},
          Case{"C:\\textures\\WOOD.bmp", dir / "Wood.BMP"}, Case{"../Wood.BMP", dir / "Wood.BMP"},
          Case{"stone.bmp", std::nullopt}, Case{"sub", std::nullopt}, Case{"", std::nullopt},
          Case{"..", std::nullopt}, Case{"missing.tif", std::nullopt}}) {
        const std::optional<std::string> found = TextureBeside(folder, c.name);
        // This must stop the test on a difference, since the expected path is read below whenever
        // something was found.
        ASSERT_EQ(found.has_value(), c.found.has_value()) << c.name;
        // Where names ignore letter case, the name as written is the same file.
        if (found) {
            EXPECT_TRUE(std::filesystem::equivalent(*found, *c.found)) << c.name << ": " << *found;
        }
    }
}

} // namespace
} // namespace quorvel
