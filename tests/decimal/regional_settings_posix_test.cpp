#ifndef _WIN32

#include "decimal/regional_settings_posix.h"

#include <gtest/gtest.h>

#include <clocale>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <iterator>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <sys/resource.h>
#include <sys/stat.h>

#include "decimal/user_regional_settings.h"
#include "tests/decimal/decimal_printers.h"
#include "tests/support/child_process.h"
#include "tests/support/test_support.h"

namespace quorvel {
namespace {

namespace fs = std::filesystem;
using test::ChildEnd;
using test::ReadBytes;
using test::RunInChild;
using test::TempDir;
using test::WriteBytes;

// Sets environment variables for one test and puts the old values back afterwards.
class EnvironmentGuard {
public:
    ~EnvironmentGuard() {
        for (const auto& [name, value] : m_saved) {
            if (value)
                setenv(name.c_str(), value->c_str(), 1);
            else
                unsetenv(name.c_str());
        }
    }

    void Set(const std::string& name, const std::optional<std::string>& value) {
        Remember(name);
        if (value)
            setenv(name.c_str(), value->c_str(), 1);
        else
            unsetenv(name.c_str());
    }

private:
    void Remember(const std::string& name) {
        for (const auto& saved : m_saved) {
            if (saved.first == name)
                return;
        }
        const char* old = std::getenv(name.c_str());
        m_saved.emplace_back(name, old ? std::optional<std::string>(old) : std::nullopt);
    }

    std::vector<std::pair<std::string, std::optional<std::string>>> m_saved;
};

bool LocaleExists(const std::string& name) {
    const locale_t locale = newlocale(LC_NUMERIC_MASK, name.c_str(), locale_t{});
    if (locale == locale_t{})
        return false;
    freelocale(locale);
    return true;
}

// A locale whose decimal separator is a comma: an installed one, or else one compiled from
// the system's locale sources into `folder`, which LOCPATH then points to, so that a machine
// with no locale generated still runs the test.
std::optional<std::string> CommaLocale(EnvironmentGuard& environment, const TempDir& folder) {
    for (const char* name :
         {"de_DE.UTF-8", "de_DE.utf8", "fr_FR.UTF-8", "fr_FR.utf8", "nl_NL.UTF-8", "es_ES.UTF-8"}) {
        if (LocaleExists(name))
            return name;
    }
    const std::string name = "de_DE.UTF-8";
    const std::string command = "localedef -i de_DE -f UTF-8 '" + (folder / name) + "' >/dev/null 2>&1";
    // localedef exits non-zero for mere warnings; whether the locale loads is what counts.
    [[maybe_unused]] const int status = std::system(command.c_str());
    environment.Set("LOCPATH", folder.path().string());
    if (LocaleExists(name))
        return name;
    return std::nullopt;
}

class PosixRegionalSettingsTest : public ::testing::Test {
protected:
    void SetUp() override { NumericLocale("C"); }

    // The numeric locale the environment names, as a login would set it.
    void NumericLocale(const std::string& name) {
        environment.Set("LC_ALL", std::nullopt);
        environment.Set("LC_NUMERIC", name);
        environment.Set("LANG", std::nullopt);
    }

    fs::path SeparatorFile() const { return config.path() / "Quorvel" / "decimal-separator"; }

    EnvironmentGuard environment;
    TempDir config;
    PosixRegionalSettings regional{config.path()};
};

TEST_F(PosixRegionalSettingsTest, KeepsItsSeparatorInAFileOfItsOwnUnderTheConfigFolder) {
    EXPECT_EQ(regional.SeparatorFile(), SeparatorFile());
    EXPECT_EQ(regional.UserLocaleId(), 0u);
    // The window tells the user that this is Dottrin's own record.
    EXPECT_EQ(regional.OwnRecord(), SeparatorFile().string());
}

// What is at the record's place but no small regular file is not read (a FIFO would hang the
// program in the open, /dev/zero or a huge file fill its memory) and not written over: it is
// someone else's, and a write says so.
TEST_F(PosixRegionalSettingsTest, ARecordThatIsNoSmallRegularFileIsNeitherReadNorWrittenOver) {
    const std::string name = SeparatorFile().string();
    const struct {
        const char* what;
        std::function<void(const fs::path&)> make;
        std::string reason;
    } cases[] = {
        {"a FIFO", [](const fs::path& path) { ASSERT_EQ(::mkfifo(path.c_str(), 0644), 0); },
         name + " is not a regular file; Dottrin leaves it as it is"},
        {"a link to /dev/zero", [](const fs::path& path) { fs::create_symlink("/dev/zero", path); },
         name + " is not a regular file; Dottrin leaves it as it is"},
        {"a folder", [](const fs::path& path) { fs::create_directory(path); },
         name + " is not a regular file; Dottrin leaves it as it is"},
        {"a huge file",
         [](const fs::path& path) { test::WriteSparseFile(path.string(), ",\n", std::uintmax_t{4} << 30); },
         name + " holds more than a separator (over 4 KiB); Dottrin leaves it as it is"},
        {"a file one byte past a record",
         [](const fs::path& path) { WriteBytes(path.string(), ",\n" + std::string(4095, '#')); },
         name + " holds more than a separator (over 4 KiB); Dottrin leaves it as it is"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        fs::create_directories(SeparatorFile().parent_path());
        c.make(SeparatorFile());
        const fs::file_status before = fs::symlink_status(SeparatorFile());
        const std::uintmax_t size = fs::is_regular_file(SeparatorFile()) ? fs::file_size(SeparatorFile()) : 0;
        EXPECT_EQ(regional.ReadDecimal(0), ".");
        EXPECT_EQ(regional.WriteDecimal(0, ";"), (DecimalWrite{DecimalWrite::Outcome::Refused, c.reason}));
        EXPECT_EQ(fs::symlink_status(SeparatorFile()).type(), before.type());
        if (fs::is_regular_file(SeparatorFile())) {
            EXPECT_EQ(fs::file_size(SeparatorFile()), size);
        }
        EXPECT_EQ(regional.ReadDecimal(0), ".");
        fs::remove(SeparatorFile());
    }
    // A record as large as one can be is still Dottrin's to replace.
    WriteBytes(name, ",\n" + std::string(4094, '#'));
    EXPECT_EQ(regional.ReadDecimal(0), ",");
    EXPECT_EQ(regional.WriteDecimal(0, ";"), DecimalWrite{});
    EXPECT_EQ(ReadBytes(name), ";\n");
}

TEST_F(PosixRegionalSettingsTest, WithoutAFileTheNumericLocaleOfTheEnvironmentIsInForce) {
    for (const char* name : {"C", "POSIX", "C.UTF-8", "xx_NOWHERE.UTF-8"}) {
        SCOPED_TRACE(name);
        NumericLocale(name);
        EXPECT_EQ(regional.ReadDecimal(0), ".");
    }
}

TEST_F(PosixRegionalSettingsTest, TheEnvironmentDecidesWhichLocaleCounts) {
    // glibc keeps a loaded locale, and the LOCPATH it came through, to the end of the process:
    // a child loads them, so that none of it is left in this one.
    const TempDir locales;
    const ChildEnd child = RunInChild([&] {
        const std::optional<std::string> comma = CommaLocale(environment, locales);
        if (!comma)
            return std::string("none");
        std::string decimals;
        NumericLocale(*comma);
        decimals += regional.ReadDecimal(0);
        environment.Set("LC_ALL", "C"); // LC_ALL outranks LC_NUMERIC
        decimals += regional.ReadDecimal(0);
        environment.Set("LC_ALL", std::nullopt);
        environment.Set("LC_NUMERIC", std::nullopt);
        environment.Set("LANG", *comma); // and LANG stands in for both
        decimals += regional.ReadDecimal(0);
        return decimals;
    });
    ASSERT_EQ(child.status, 0) << "signal " << child.signal;
    if (child.said == "none")
        GTEST_SKIP() << "no locale with a decimal comma is installed, and none can be compiled";
    EXPECT_EQ(child.said, ",.,");
}

TEST_F(PosixRegionalSettingsTest, AWrittenSeparatorReadsBackAndOutranksTheLocale) {
    for (const std::string separator : {",", "\xD9\xAB", "'", "<>"}) {
        SCOPED_TRACE(separator);
        EXPECT_EQ(regional.WriteDecimal(0, separator), DecimalWrite{});
        EXPECT_EQ(regional.ReadDecimal(0), separator);
        EXPECT_EQ(ReadBytes(SeparatorFile().string()), separator + "\n");
        EXPECT_EQ(PosixRegionalSettings(config.path()).ReadDecimal(0), separator);
    }
    EXPECT_EQ(config.Files(), std::vector<std::string>{"Quorvel"});
    EXPECT_EQ(fs::directory_iterator(SeparatorFile().parent_path())->path(), SeparatorFile());
}

TEST_F(PosixRegionalSettingsTest, WhatIsNoSeparatorIsDeclinedAndTheSeparatorInForceStays) {
    regional.WriteDecimal(0, ",");
    for (const std::string& refused :
         {std::string(), std::string("\n"), std::string("a\nb"), std::string("\r"), std::string(1, '\0')}) {
        SCOPED_TRACE(::testing::PrintToString(refused));
        EXPECT_EQ(regional.WriteDecimal(0, refused),
                  (DecimalWrite{DecimalWrite::Outcome::NotASeparator, ""}));
        EXPECT_EQ(regional.ReadDecimal(0), ",");
    }
}

TEST_F(PosixRegionalSettingsTest, AHandEditedFileIsReadWithoutItsLineEnd) {
    fs::create_directories(SeparatorFile().parent_path());
    WriteBytes(SeparatorFile().string(), ";\r\n");
    EXPECT_EQ(regional.ReadDecimal(0), ";");
    WriteBytes(SeparatorFile().string(), "");
    EXPECT_EQ(regional.ReadDecimal(0), ".");
}

TEST_F(PosixRegionalSettingsTest, AWriteThatCannotBeMadeIsRefusedWithItsReasonAndChangesNothing) {
    // A regular file where the config folder should be: no folder can be made under it,
    // whoever runs the test.
    const std::string blocked = config / "blocked";
    WriteBytes(blocked, "");
    PosixRegionalSettings unwritable{fs::path(blocked) / "config"};
    EXPECT_EQ(unwritable.WriteDecimal(0, ","),
              (DecimalWrite{DecimalWrite::Outcome::Refused,
                            "cannot make the folder " + blocked + "/config/Quorvel: Not a directory"}));
    EXPECT_EQ(unwritable.ReadDecimal(0), ".");

    // A write that fails part-way, as on a full disk: the old separator stays in force.
    regional.WriteDecimal(0, ",");
    rlimit saved{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
    const auto previous = std::signal(SIGXFSZ, SIG_IGN);
    rlimit none = saved;
    none.rlim_cur = 0;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &none), 0);
    const DecimalWrite written = regional.WriteDecimal(0, ";");
    setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, previous);
    EXPECT_EQ(written, (DecimalWrite{DecimalWrite::Outcome::Refused,
                                     "cannot write " + SeparatorFile().string() + ": File too large"}));
    EXPECT_EQ(regional.ReadDecimal(0), ",");
    EXPECT_EQ(std::distance(fs::directory_iterator(SeparatorFile().parent_path()), fs::directory_iterator()),
              1)
        << "no temporary file is left behind";
}

TEST_F(PosixRegionalSettingsTest, WithoutAConfigFolderOnlyTheLocaleCounts) {
    PosixRegionalSettings nowhere{fs::path()};
    EXPECT_TRUE(nowhere.SeparatorFile().empty());
    EXPECT_EQ(nowhere.WriteDecimal(0, ",").outcome, DecimalWrite::Outcome::Refused);
    EXPECT_EQ(nowhere.ReadDecimal(0), ".");
}

TEST_F(PosixRegionalSettingsTest, TheUsersSettingsLiveUnderTheirConfigFolder) {
    environment.Set("XDG_CONFIG_HOME", config.path().string());
    const auto user = UserRegionalSettings();
    user->WriteDecimal(user->UserLocaleId(), ",");
    EXPECT_EQ(ReadBytes(SeparatorFile().string()), ",\n");
    EXPECT_EQ(user->ReadDecimal(user->UserLocaleId()), ",");
}

TEST(UserConfigFolderTest, FollowsXdgConfigHomeElseHome) {
    struct Case {
        std::optional<std::string> xdg;
        std::optional<std::string> home;
        fs::path folder;
    };
    const Case cases[] = {
        {"/xdg/config", "/home/u", "/xdg/config"},
        {std::nullopt, "/home/u", "/home/u/.config"},
        {"", "/home/u", "/home/u/.config"},
        {"relative/config", "/home/u", "/home/u/.config"}, // only an absolute path counts
        {std::nullopt, std::nullopt, fs::path()},
        {std::nullopt, "", fs::path()},
    };
    EnvironmentGuard environment;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.folder.string());
        environment.Set("XDG_CONFIG_HOME", c.xdg);
        environment.Set("HOME", c.home);
        EXPECT_EQ(UserConfigFolder(), c.folder);
    }
}

} // namespace
} // namespace quorvel

#endif
