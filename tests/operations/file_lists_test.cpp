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

// Spellings that one file system that ignores letter case takes for one name, or for two.
struct Spellings {
    std::string one;
    std::string other;
    bool sameName;
};

const std::vector<Spellings> kSpellings{
    {"Walk.SMF", "walk.smf", true},
    {"\xc3\x89t\xc3\xa9.smf", "\xc3\xa9T\xc3\x89.smf", true}, // Été, éTÉ
    {"\xce\xa3\xce\xbf.smf", "\xcf\x83\xce\xbf.smf", true},   // Σο, σο
    {"\xcf\x82.smf", "\xce\xa3.smf", false},                  // final ς: Σ's small letter is σ
    {"\xd0\x96.smf", "\xd0\xb6.smf", true},                   // Cyrillic Ж, ж
    {"\xc3\xbf.smf", "\xc5\xb8.smf", true},                   // ÿ, Ÿ, 98 apart
    {"\xef\xbd\x81.smf", "\xef\xbc\xa1.smf", true},           // fullwidth ａ, Ａ
    {"K\xc3\xb6rper.smf", "K\xc3\x96rper.smf", true},         // ö, Ö
    {"\xc3\x9f.smf", "ss.smf", false},                        // ß has no one capital
    {"\xe2\x84\xaa.smf", "k.smf", false},                     // Kelvin sign is its own capital
    {"\xc2\xb5.smf", "\xce\x9c.smf", false},                  // micro sign µ and Greek Μ
    {"\xf0\x90\x90\xa8.smf", "\xf0\x90\x90\x80.smf", false},  // Deseret, past the BMP
    {"e\xcc\x81.smf", "\xc3\xa9.smf", false},                 // composed or not: two names
};

TEST(PathNames, CapitalsFoldTheSpellingsThatNameOneFile) {
    for (const auto& [one, other, sameName] : kSpellings)
        EXPECT_EQ(NameCapitals(one) == NameCapitals(other), sameName) << one << " / " << other;
}

TEST(PathNames, CapitalsKeepWhatIsNoLetterOrNoUtf8) {
    const std::vector<std::pair<std::string, std::string>> cases{
        {"walk-01 (2).smf", "WALK-01 (2).SMF"},
        {"caf\xe9.smf", "CAF\xe9.SMF"},                           // a Latin-1 byte stays as it is
        {"\xe6\xa8\xa1\xe5\x9e\x8b", "\xe6\xa8\xa1\xe5\x9e\x8b"}, // 模型 has no case
        {"\xc3\xa9\xff", "\xc3\x89\xff"},
        {"", ""},
    };
    for (const auto& [text, capitals] : cases)
        EXPECT_EQ(NameCapitals(text), capitals) << text;
}

TEST(PathNames, TheKeyOfAFileFoldsLetterCaseOnlyWhereTheSystemDoes) {
#if defined(_WIN32)
    EXPECT_EQ(SameFileKey("C:/Models/Walk.SMF"), "C:\\MODELS\\WALK.SMF");
    // A byte that is no UTF-8 reaches Windows as "_".
    EXPECT_EQ(SameFileKey("caf\xe9.smf"), SameFileKey("CAF_.smf"));
#elif defined(__APPLE__)
    EXPECT_EQ(SameFileKey("/Models/Walk.SMF"), "/MODELS/WALK.SMF");
#else
    EXPECT_EQ(SameFileKey("/Models/Walk.SMF"), "/Models/Walk.SMF");
#endif
    for (const auto& [one, other, sameName] : kSpellings) {
#if defined(_WIN32) || defined(__APPLE__)
        EXPECT_EQ(SameFileKey(one) == SameFileKey(other), sameName) << one << " / " << other;
#else
        EXPECT_NE(SameFileKey(one), SameFileKey(other)) << one << " / " << other;
#endif
    }
}

} // namespace
} // namespace quorvel
