// The file lists of the Ani-mate and Part-mate panels, and the names their rows show.
#include <gtest/gtest.h>

#include "io/path_names.h"
#include "operations/file_lists.h"

namespace quorvel {
namespace {

using Paths = std::vector<std::string>;

TEST(FileNameFromPath, KeepsWhatFollowsTheLastSeparator) {
    const std::vector<std::pair<std::string, std::string>> cases{
        {"/models/walk/frame01.smf", "frame01.smf"},
        {"frame01.smf", "frame01.smf"},
        {"/models/walk/", ""},
        {"", ""},
        {"/a.smf", "a.smf"},
    };
    for (const auto& [path, name] : cases)
        EXPECT_EQ(FileNameFromPath(path), name) << path;
}

#ifdef _WIN32
TEST(FileNameFromPath, TakesBothSeparatorsOnWindows) {
    EXPECT_EQ(FileNameFromPath("C:\\models\\walk\\frame01.smf"), "frame01.smf");
    EXPECT_EQ(FileNameFromPath("C:\\models/walk\\"), "");
}
#endif

TEST(FileList, AddSkipsPathsAlreadyListedAndKeepsTheOrderGiven) {
    FileList list;
    EXPECT_EQ(list.Add({"/m/c.smf", "/m/a.smf"}), 2);
    EXPECT_EQ(list.Add({"/m/a.smf", "/m/b.smf", "/m/b.smf"}), 1);
    EXPECT_EQ(list.Paths(), (Paths{"/m/c.smf", "/m/a.smf", "/m/b.smf"}));
#if !defined(_WIN32) && !defined(__APPLE__)
    // Where letter case counts, another letter case is another file.
    EXPECT_EQ(list.Add({"/m/A.smf"}), 1);
    EXPECT_EQ(list.size(), 4);
#endif
}

TEST(FileList, AnAddThatWouldPassTheLimitAddsNothing) {
    auto paths = [](int from, int count) {
        Paths made;
        for (int i = from; i < from + count; ++i)
            made.push_back("/m/" + std::to_string(i) + ".smf");
        return made;
    };
    struct Case {
        const char* what;
        int listed; // entries before, /m/0.smf on
        Paths added;
        std::optional<int> result;
        int size; // entries after
    };
    const std::vector<Case> cases = {
        {"up to the limit", 1, paths(1, kMostFiles - 1), kMostFiles - 1, kMostFiles},
        {"one past it", 1, paths(1, kMostFiles), std::nullopt, 1},
        {"one past it, after some that fit", kMostFiles - 1, paths(kMostFiles - 2, 3), std::nullopt,
         kMostFiles - 1},
        {"listed ones do not count", kMostFiles, paths(0, kMostFiles), 0, kMostFiles},
        {"twice in one Add counts once", kMostFiles - 1, {"/n.smf", "/n.smf"}, 1, kMostFiles},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        FileList list;
        ASSERT_EQ(list.Add(paths(0, c.listed)), c.listed);
        const Paths before = list.Paths();
        EXPECT_EQ(list.Add(c.added), c.result);
        EXPECT_EQ(list.size(), c.size);
        if (!c.result) {
            EXPECT_EQ(list.Paths(), before);
        }
    }
}

TEST(FileList, SameNameInTwoFoldersGivesTwoRowsOfTheSameText) {
    FileList list;
    list.Add({"/walk/body.smf", "/run/body.smf"});
    EXPECT_EQ(list.Rows(), (Paths{"body.smf", "body.smf"}));
}

TEST(FileList, SortOrdersByByteValueCapitalsFirst) {
    FileList list;
    list.Add({"/m/a.smf", "/m/B.smf", "/m/c.smf", "/m/D.smf", "/l/z.smf", "/m/\xc3\xa9.smf"});
    list.Sort();
    EXPECT_EQ(list.Paths(),
              (Paths{"/l/z.smf", "/m/B.smf", "/m/D.smf", "/m/a.smf", "/m/c.smf", "/m/\xc3\xa9.smf"}));
}

struct MoveCase {
    const char* what;
    int row;
    bool up;
    int selected; // the row selected afterwards, kNoRow when nothing moved
    Paths after;
};

TEST(FileList, MovesKeepTheMovedEntrySelected) {
    const Paths start{"/a", "/b", "/c"};
    const std::vector<MoveCase> cases{
        {"up from the middle", 1, true, 0, {"/b", "/a", "/c"}},
        {"up from the last", 2, true, 1, {"/a", "/c", "/b"}},
        {"up from the first", 0, true, kNoRow, start},
        {"up without a row", kNoRow, true, kNoRow, start},
        {"down from the first", 0, false, 1, {"/b", "/a", "/c"}},
        {"down from the middle", 1, false, 2, {"/a", "/c", "/b"}},
        {"down from the last", 2, false, kNoRow, start},
        {"down without a row", kNoRow, false, kNoRow, start},
        {"down past the end", 3, false, kNoRow, start},
    };
    for (const MoveCase& c : cases) {
        FileList list;
        list.Add(start);
        EXPECT_EQ(c.up ? list.MoveUp(c.row) : list.MoveDown(c.row), c.selected) << c.what;
        EXPECT_EQ(list.Paths(), c.after) << c.what;
    }
}

TEST(FileList, RemoveTakesOutOneRowAndClearTakesAll) {
    FileList list;
    list.Add({"/a", "/b", "/c"});
    EXPECT_FALSE(list.Remove(kNoRow));
    EXPECT_FALSE(list.Remove(3));
    EXPECT_TRUE(list.Remove(1));
    EXPECT_EQ(list.Paths(), (Paths{"/a", "/c"}));
    EXPECT_TRUE(list.Remove(1));
    EXPECT_TRUE(list.Remove(0));
    EXPECT_FALSE(list.Remove(0));
    list.Add({"/a", "/b"});
    list.Clear();
    EXPECT_TRUE(list.empty());
    EXPECT_TRUE(list.Rows().empty());
}

// Where letter case does not count, two spellings are one file: joined once, as a file listed
// twice is.
TEST(FileList, TwoSpellingsOfOneFileAreOneEntryWhereCaseDoesNotCount) {
    FileList list;
#if defined(_WIN32) || defined(__APPLE__)
    EXPECT_EQ(list.Add({"C:/Models/walk.smf", "c:/models/WALK.smf", "C:/Models/run.smf"}), 2);
    EXPECT_EQ(list.Paths(), (std::vector<std::string>{"C:/Models/walk.smf", "C:/Models/run.smf"}));
#else
    EXPECT_EQ(list.Add({"/models/walk.smf", "/models/WALK.smf"}), 2);
#endif
}

TEST(PathNames, TheKeyOfAFileFoldsLetterCaseOnlyWhereTheSystemDoes) {
#if defined(_WIN32)
    EXPECT_EQ(SameFileKey("C:/Models/Walk.SMF"), "c:\\models\\walk.smf");
    EXPECT_EQ(SameFileKey("K\xc3\x96rper.smf"), "k\xc3\x96rper.smf"); // only A to Z
#elif defined(__APPLE__)
    EXPECT_EQ(SameFileKey("/Models/Walk.SMF"), "/models/walk.smf");
#else
    EXPECT_EQ(SameFileKey("/Models/Walk.SMF"), "/Models/Walk.SMF");
#endif
}

} // namespace
} // namespace quorvel
