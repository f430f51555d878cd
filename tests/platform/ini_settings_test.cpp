// The settings file read without Qt: QSettings' INI text, and files that are no settings file.
#include <gtest/gtest.h>

#include <fstream>

#ifndef _WIN32
#include <sys/stat.h>
#endif

#include "platform/ini_settings_store.h"
#include "tests/support/test_support.h"

namespace quorvel {
namespace {

// One text holds all the forms at once, and the table below asks for them one by one. The fallback
// given to Get is "none", so an expected "none" means the key counts as absent, while an expected
// empty string means it was found but gives no text.
TEST(ParseQtIni, ReadsSectionsKeysAndValuesAsQSettingsWritesThem) {
    // The three bytes before the first bracket are the UTF-8 byte order mark. They have to be
    // skipped, or the first line would not begin with a bracket and its section would be missed.
    // The lines end in CR LF at first and in LF alone later, and both must read alike.
    const IniSettingsStore store = IniSettingsStore::FromText("\xEF\xBB\xBF"
                                                              "[General]\r\n"
                                                              "top=1\r\n"
                                                              "\r\n"
                                                              "[SaveOptions]\r\n"
                                                              "Version=5\r\n"
                                                              "  Bump = 0  \r\n"
                                                              "; a comment\r\n"
                                                              "[LocaleSettings]\n"
                                                              "Saved=\",\"\n"
                                                              "Blank=\" \"\n"
                                                              "Quote=\\\"\n"
                                                              "At=@@x\n"
                                                              "Tab=\\t\n"
                                                              "Control=\\x1f\n"
                                                              "Octal=\\101\n"
                                                              "Arabic=\xD9\xAB\n"
                                                              "Escaped=\\x66b\n"
                                                              "Semicolon=\"a;b\"\n"
                                                              "Cut=a ; the rest is a comment\n"
                                                              "List=a, b\n"
                                                              "Invalid=@Invalid()\n"
                                                              "[Odd%20Name]\n"
                                                              "key%U00e9=later\n"
                                                              "key%U00e9=last\n");
    struct Case {
        const char* section;
        const char* key;
        const char* expected;
    };
    // QSettings writes keys without a group under [General], so "top" is asked for with an empty
    // section. Octal 101 is 65, the letter A. The escape x66b is U+066B, in UTF-8 the bytes D9 AB,
    // so Escaped and Arabic give the same text. The unquoted comma makes List a list and no single
    // text, while Saved keeps its comma through the quotes. Of two equal keys the later one
    // counts.
    for (const Case& c :
         {Case{"", "top", "1"}, Case{"SaveOptions", "Version", "5"}, Case{"SaveOptions", "Bump", "0"},
          Case{"LocaleSettings", "Saved", ","}, Case{"LocaleSettings", "Blank", " "},
          Case{"LocaleSettings", "Quote", "\""}, Case{"LocaleSettings", "At", "@x"},
          Case{"LocaleSettings", "Tab", "\t"}, Case{"LocaleSettings", "Control", "\x1f"},
          Case{"LocaleSettings", "Octal", "A"}, Case{"LocaleSettings", "Arabic", "\xD9\xAB"},
          Case{"LocaleSettings", "Escaped", "\xD9\xAB"}, Case{"LocaleSettings", "Semicolon", "a;b"},
          Case{"LocaleSettings", "Cut", "a"}, Case{"LocaleSettings", "List", ""},
          Case{"LocaleSettings", "Invalid", "none"}, Case{"Odd Name", "key\xC3\xA9", "last"},
          Case{"SaveOptions", "Missing", "none"}})
        EXPECT_EQ(store.Get(c.section, c.key, "none"), c.expected) << c.section << "/" << c.key;
}

// The files hold 5 and the fallback is 4, so the answer tells whether a file was read.
TEST(IniSettingsStore, AFileThatIsNoSettingsFileGivesTheDefaults) {
    test::TempDir dir;
    const std::string big = dir / "big.ini";
    {
        // The inner block closes the stream, which puts the text on disk before a store opens the
        // file.
        std::ofstream file(big, std::ios::binary);
        // The setting stands first and is well formed, and the padding is one long comment line.
        // The padding alone is as long as the limit, so the lines around it take the file past it,
        // and its size is the one reason to refuse it.
        file << "[SaveOptions]\nVersion=5\n" << std::string(IniSettingsStore::kMostBytes, ';') << "\n";
    }
    const std::string small = dir / "small.ini";
    {
        std::ofstream file(small, std::ios::binary);
        file << "[SaveOptions]\nVersion=5\n";
    }
    // The same two lines without the padding do give 5, which shows that the 4 for the big file
    // comes from its size.
    EXPECT_EQ(IniSettingsStore(small).Get("SaveOptions", "Version", "4"), "5");
    // Too big, not there, a folder, and no path at all: each one gives the fallback and none of
    // them throws.
    for (const std::string& path : {big, dir / "missing.ini", dir.path().string(), std::string()})
        EXPECT_EQ(IniSettingsStore(path).Get("SaveOptions", "Version", "4"), "4") << path;
}

#ifndef _WIN32
// These checks need mkfifo and /dev/zero, so they are built for POSIX systems alone.
TEST(IniSettingsStore, AFifoOrADeviceIsNeverReadFrom) {
    test::TempDir dir;
    const std::string fifo = dir / "Quorvel.ini";
    // This has to stop the test when it fails: without the fifo the path would merely be missing,
    // and the next check would pass for the wrong reason.
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    // A blocking open would wait here for a writer that never comes.
    EXPECT_EQ(IniSettingsStore(fifo).Get("SaveOptions", "Version", "4"), "4");
    // This device opens at once but has no end, so a store that read until the end of the file
    // would not come back.
    EXPECT_EQ(IniSettingsStore("/dev/zero").Get("SaveOptions", "Version", "4"), "4");
}

TEST(IniSettingsStore, TheConfigurationFolderFollowsTheXdgRules) {
    EXPECT_EQ(XdgConfigFolder("/x/config", "/home/u"), "/x/config");
    // The XDG rules ask for an absolute path; a relative one counts as not set, and the home
    // folder decides.
    EXPECT_EQ(XdgConfigFolder("relative", "/home/u"), "/home/u/.config");
    EXPECT_EQ(XdgConfigFolder(nullptr, "/home/u"), "/home/u/.config");
    // With neither variable there is no folder to name, and the answer is nullopt rather than a
    // path relative to the working folder.
    EXPECT_EQ(XdgConfigFolder(nullptr, nullptr), std::nullopt);
    EXPECT_EQ(IniPathIn("/home/u/.config"), "/home/u/.config/Quorvel/Quorvel.ini");
}
#endif

} // namespace
} // namespace quorvel
