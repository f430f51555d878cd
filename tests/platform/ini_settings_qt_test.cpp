// What QSettings writes, the command line's own reader reads back the same, for every key the
// programs store and for the texts that QSettings quotes or escapes.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>

#include <QSettings>
#include <QString>

#include "decimal/decimal_logic.h"
#include "operations/options.h"
#include "platform/ini_settings_store.h"
#include "platform/qt_settings_store.h"
#include "tests/support/test_support.h"

#ifndef _WIN32
#include <sys/stat.h>
#endif

namespace quorvel {
namespace {

#ifndef _WIN32
// A settings file that is no small regular file is neither read nor written over: the program
// runs on the defaults. A FIFO would hang it in the open, /dev/zero or a huge file fill its memory.
TEST(QtSettingsStoreTest, ASettingsFileThatIsNoSmallRegularFileGivesTheDefaults) {
    test::TempDir dir;
    const std::string path = dir / "Quorvel.ini";
    const struct {
        const char* what;
        std::function<void()> make;
    } cases[] = {
        {"a FIFO", [&] { ASSERT_EQ(::mkfifo(path.c_str(), 0644), 0); }},
        {"a link to /dev/zero", [&] { std::filesystem::create_symlink("/dev/zero", path); }},
        {"a huge file",
         [&] { test::WriteSparseFile(path, "[SaveOptions]\nVersion=2\n", std::uintmax_t{4} << 30); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        c.make();
        QtSettingsStore store(QString::fromStdString(path));
        EXPECT_EQ(store.Get("SaveOptions", "Version", "default"), "default");
        store.Set("SaveOptions", "Version", "3");
        EXPECT_EQ(store.Get("SaveOptions", "Version", "default"), "default");
        std::filesystem::remove(path);
    }
    // A small one is read as ever.
    test::WriteBytes(path, "[SaveOptions]\nVersion=2\n");
    EXPECT_EQ(QtSettingsStore(QString::fromStdString(path)).Get("SaveOptions", "Version", "default"), "2");
}
#endif

TEST(IniSettingsStoreAgainstQSettings, ReadsWhatQSettingsWrote) {
    test::TempDir dir;
    const std::string path = dir / "Quorvel.ini";
    struct Entry {
        const char* section;
        const char* key;
        const char* text;
    };
    const std::vector<Entry> entries = {{"SaveOptions", "Version", "5"},
                                        {"SaveOptions", "Bump", "0"},
                                        {"SaveOptions", "FaceType", "0"},
                                        {"SaveOptions", "AskReplace", "0"},
                                        {"DisplayOptions", "Toolbar", "3"},
                                        {"DisplayOptions", "Mode", "4"},
                                        {"DisplayOptions", "PreviewLeft", "-20"},
                                        {kLocaleSection, kDecimalKey, ","},
                                        {kLocaleSection, kFlagKey, "1"},
                                        {kLocaleSection, "b", " "},
                                        {kLocaleSection, "c", "\""},
                                        {kLocaleSection, "d", "@"},
                                        {kLocaleSection, "e", "\xD9\xAB"},
                                        {kLocaleSection, "f", "\\"},
                                        {kLocaleSection, "g", ";"},
                                        {kLocaleSection, "h", "="},
                                        {kLocaleSection, "i", "\t"},
                                        {kLocaleSection, "j", " x, y "},
                                        {kLocaleSection, "k", "\xE6\xA8\xA1"},
                                        {kLocaleSection, "l",
                                         "\x01"
                                         "2"},
                                        {"Odd Section", "key with spaces", "v"}};
    {
        QtSettingsStore qt(QString::fromStdString(path));
        for (const Entry& e : entries)
            qt.Set(e.section, e.key, e.text);
    }
    const IniSettingsStore ours(path);
    for (const Entry& e : entries)
        EXPECT_EQ(ours.Get(e.section, e.key, "none"), e.text) << e.section << "/" << e.key;
    // And the options as the command line takes them.
    const WriteOptions options = ReadSaveOptions(ours);
    EXPECT_EQ(options.gVersion, OutputVersion::V4a);
    EXPECT_EQ(options.gBump, BumpNaming::WithBump);
    EXPECT_EQ(options.gFaceType, FaceType::Normalized);
    EXPECT_FALSE(ReadAskBeforeReplacing(ours));
}

} // namespace
} // namespace quorvel
