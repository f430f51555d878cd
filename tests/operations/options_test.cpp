/*
 * Checks how save options, display options, the question before replacing and the preview place
 * pass to and from a settings store held in memory. Some tests put raw text into the store's
 * values and look at what the readers make of it. Others call the writers and compare the store's
 * log of writes, whose entries read section/key=value. Readers and writers meet only in that text,
 * so a changed key name, enum number or write order shows up here.
 */
#include "operations/options.h"

#include <gtest/gtest.h>

#include "tests/support/test_support.h"

namespace quorvel {
namespace {

TEST(Options, AnEmptyStoreGivesTheDefaults) {
    const test::MemorySettingsStore store;
    const WriteOptions save = ReadSaveOptions(store);
    EXPECT_EQ(save.gVersion, OutputVersion::V4);
    EXPECT_EQ(save.gBump, BumpNaming::NoBump);
    EXPECT_EQ(save.gFaceType, FaceType::Unchanged);
    const DisplayOptions display = ReadDisplayOptions(store);
    EXPECT_EQ(display.toolbarStyle, 2);
    EXPECT_EQ(display.mode, 0);
    EXPECT_TRUE(ReadAskBeforeReplacing(store));
}

TEST(Options, UnusableTextFallsBackToTheDefault) {
    // A row puts one text under one key, and read is the number expected back. Text outside the
    // accepted range gives the default, not the nearest limit: Version "6" reads as 4 although "5"
    // is accepted. Spaces around a number and a single plus sign are allowed, so " 3 " and "+3"
    // both read as 3.
    const struct {
        const char* section;
        const char* key;
        const char* text;
        int read;
    } cases[] = {
        {"SaveOptions", "Version", "1", 1},     {"SaveOptions", "Version", "5", 5},
        {"SaveOptions", "Version", "6", 4},     {"SaveOptions", "Version", "x", 4},
        {"SaveOptions", "Version", "", 4},      {"SaveOptions", "Version", "3.5", 4},
        {"SaveOptions", "Bump", "0", 0},        {"SaveOptions", "Bump", "-1", 1},
        {"SaveOptions", "FaceType", "2", 1},    {"DisplayOptions", "Toolbar", "3", 3},
        {"DisplayOptions", "Toolbar", "4", 2},  {"DisplayOptions", "Mode", "4", 4},
        {"DisplayOptions", "Mode", "99999", 0}, {"DisplayOptions", "Mode", " 3 ", 3},
        {"DisplayOptions", "Mode", "+3", 3},    {"DisplayOptions", "Mode", "+-3", 0},
        {"DisplayOptions", "Mode", "+", 0},     {"SaveOptions", "AskReplace", "0", 0},
        {"SaveOptions", "AskReplace", "2", 1},  {"SaveOptions", "AskReplace", "no", 1},
    };
    for (const auto& c : cases) {
        // A new store for each row leaves the other keys absent, so one row's text cannot affect
        // the next.
        test::MemorySettingsStore store;
        store.values[{c.section, c.key}] = c.text;
        const WriteOptions save = ReadSaveOptions(store);
        const DisplayOptions display = ReadDisplayOptions(store);
        const std::string key = c.key;
        // The key alone picks the field to compare. The last arm takes any key not named above it,
        // so a row with a new key needs its own arm or it is compared with the display mode.
        const int read = key == "AskReplace" ? static_cast<int>(ReadAskBeforeReplacing(store))
                         : key == "Version"  ? static_cast<int>(save.gVersion)
                         : key == "Bump"     ? static_cast<int>(save.gBump)
                         : key == "FaceType" ? static_cast<int>(save.gFaceType)
                         : key == "Toolbar"  ? display.toolbarStyle
                                             : display.mode;
        EXPECT_EQ(read, c.read) << c.key << "=" << c.text;
    }
}

TEST(Options, WritesEveryKeyInOrder) {
    test::MemorySettingsStore store;
    WriteSaveOptions(store, WriteOptions{OutputVersion::V4a, BumpNaming::WithBump, FaceType::Normalized});
    WriteDisplayOptions(store, DisplayOptions{3, 4});
    // The log pins both the order and the stored numbers: V4a goes out as 5, WithBump as 0 and
    // Normalized as 0. Settings already saved hold these numbers, so renumbering an enum would
    // change their meaning.
    EXPECT_EQ(store.writes, (std::vector<std::string>{"SaveOptions/FaceType=0", "SaveOptions/Version=5",
                                                      "SaveOptions/Bump=0", "DisplayOptions/Toolbar=3",
                                                      "DisplayOptions/Mode=4"}));
    EXPECT_EQ(ReadSaveOptions(store).gVersion, OutputVersion::V4a);
    EXPECT_EQ(ReadDisplayOptions(store).mode, 4);
}

TEST(Options, ThePreviewPlaceIsKeptWholeOrNotAtAll) {
    test::MemorySettingsStore store;
    // A width of 0 is how the reader says that no place is stored.
    EXPECT_EQ(ReadPreviewPlace(store).width, 0);
    // The left edge may be negative, so a minus sign must not count as unusable here as it does
    // for Bump.
    WritePreviewPlace(store, PreviewPlace{-1200, 40, 800, 600});
    EXPECT_EQ(store.writes, (std::vector<std::string>{
                                "DisplayOptions/PreviewLeft=-1200", "DisplayOptions/PreviewTop=40",
                                "DisplayOptions/PreviewWidth=800", "DisplayOptions/PreviewHeight=600"}));
    const PreviewPlace place = ReadPreviewPlace(store);
    EXPECT_EQ(place.left, -1200);
    EXPECT_EQ(place.top, 40);
    EXPECT_EQ(place.width, 800);
    EXPECT_EQ(place.height, 600);

    // A size too small to use, or not a number, drops the whole place.
    for (const char* height : {"20", "tall", "40000"}) {
        // Only the height is replaced; the other three keys still hold the good values written
        // above. Left reading 0 instead of -1200 therefore shows that one bad value discards the
        // rest.
        store.values[{"DisplayOptions", "PreviewHeight"}] = height;
        const PreviewPlace dropped = ReadPreviewPlace(store);
        EXPECT_EQ(dropped.width, 0) << height;
        EXPECT_EQ(dropped.left, 0) << height;
    }
}

} // namespace
} // namespace quorvel
