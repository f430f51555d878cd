/*
 * Checks the line-ending conversion twice over: on strings in memory, and on real files in a
 * temporary folder. The string cases fix the rules byte by byte, and the file tests then use
 * FixLineEndings as the measure of what FixFile should leave on disk. Each file test compares the
 * returned Outcome with the file's bytes or size, and most also list the folder, so a stray or
 * half-written file would show. The last test limits the address space and is built only where
 * _WIN32 is not defined.
 */
#include "fixer/line_endings.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>

#include "tests/support/child_process.h"
#include "tests/support/test_support.h"

namespace quorvel {
namespace {

TEST(FixLineEndings, BareLineFeedsBecomeCrLfAndNothingElseChanges) {
    // Besides bare line feeds, the rows cover the end of the text: "a\r\nb" gains a final CR LF
    // because its last line is open, while "a\r" already ends in a line end and empty text stays
    // empty. The last row passes explicit lengths, since a plain literal would stop at its zero
    // byte.
    const struct {
        std::string in, out;
    } cases[] = {
        {"a\nb\n", "a\r\nb\r\n"},
        {"a\r\nb", "a\r\nb\r\n"},
        {"a\r\r\nb", "a\r\r\nb\r\n"},
        {"a\rb\n", "a\rb\r\n"},
        {"a\rb", "a\rb\r\n"},
        {"a\r", "a\r"},
        {"\n\n", "\r\n\r\n"},
        {"no line end", "no line end\r\n"},
        {"", ""},
        {std::string("\0\n\xff", 3), std::string("\0\r\n\xff\r\n", 6)},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(FixLineEndings(c.in), c.out) << c.in;
        // Converting the expected output again must give the same text, so no CR LF may grow into
        // CR CR LF and no second line end may be appended.
        EXPECT_EQ(FixLineEndings(c.out), c.out) << "a second conversion changes nothing: " << c.in;
    }
    // Both line feeds count, the bare one and the one inside CR LF; the lone carriage return at
    // the end does not.
    EXPECT_EQ(CountLineFeeds("a\nb\r\nc\r"), 2U);
}

TEST(FixFile, ConvertsInPlaceKeepingPermissionsAndReportsProgress) {
    test::TempDir dir;
    const std::string path = dir / "model.smf";
    std::string text;
    for (int i = 0; i < 40; ++i)
        text += "line\n";
    test::WriteBytes(path, text);
    namespace fs = std::filesystem;
    // Windows has no mode to keep, only the read-only attribute, and a read-only file is refused.
#ifdef _WIN32
    const fs::perms mode = fs::status(path).permissions() & fs::perms::all;
#else
    // Mode 0640 differs from the 0644 that a new file gets under the common umask 022, so a
    // replacement file that lost the mode would be noticed there.
    const fs::perms mode = fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read;
    fs::permissions(path, mode);
#endif

    std::size_t lastDone = 0, lastTotal = 0;
    const Outcome outcome = FixFile(path, [&](std::size_t done, std::size_t total) {
        // Progress may repeat a value but must not go backwards.
        EXPECT_GE(done, lastDone);
        lastDone = done;
        lastTotal = total;
    });
    EXPECT_EQ(outcome.message, (Message{"File Saved", "Done", MessageIcon::Information}));
    EXPECT_TRUE(outcome.done);
    // The text is 200 bytes in 40 lines, so a total of 40 shows that progress is counted in line
    // feeds, not bytes.
    EXPECT_EQ(lastTotal, 40U);
    EXPECT_EQ(lastDone, 40U);
    EXPECT_EQ(test::ReadBytes(path), FixLineEndings(text));
    EXPECT_EQ(fs::status(path).permissions() & fs::perms::all, mode);
    // No temporary or backup file may remain beside the model.
    EXPECT_EQ(dir.Files(), std::vector<std::string>{"model.smf"});
}

TEST(FixFile, AReadOnlyFileIsRefusedAndStaysAsItWas) {
    test::TempDir dir;
    const std::string path = dir / "model.smf";
    test::WriteBytes(path, "a\nb\n");
    namespace fs = std::filesystem;
    fs::permissions(path, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
    const Outcome outcome = FixFile(path);
    EXPECT_EQ(outcome.message, (Message{"Cannot write file\r\n" + path + ": Permission denied",
                                        "File Not Saved", MessageIcon::Exclamation}));
    EXPECT_EQ(test::ReadBytes(path), "a\nb\n");
    EXPECT_EQ(dir.Files(), std::vector<std::string>{"model.smf"});
}

TEST(FixFile, AFileThatCannotBeReadIsReportedAndNothingChanges) {
    test::TempDir dir;
    const Outcome outcome = FixFile(dir / "gone.smf");
    EXPECT_EQ(outcome.message, (Message{"File cannot be opened\r\n" + (dir / "gone.smf"), "File Not Saved",
                                        MessageIcon::Exclamation}));
    EXPECT_FALSE(outcome.done);
    EXPECT_TRUE(dir.Files().empty());
}

// A file that is already right keeps its content, its times and its links: nothing is written.
TEST(FixFile, AFileThatNeedsNoChangeIsLeftUntouched) {
    test::TempDir dir;
    namespace fs = std::filesystem;
    for (const std::string text : {"a\r\nb\r\n", "a\rb\r", "", "one\r\n\r\n"}) {
        const std::string path = dir / "model.smf";
        test::WriteBytes(path, text);
        // With the time set an hour back, even a rewrite with identical bytes would show as a
        // newer time, however coarse the file system's clock is.
        const fs::file_time_type old = fs::last_write_time(path) - std::chrono::hours(1);
        fs::last_write_time(path, old);
        // The two start out different, so the later comparison passes only if the callback ran and
        // ended with done equal to total, even for the empty file.
        std::size_t lastDone = 1, lastTotal = 0;
        const Outcome outcome = FixFile(path, [&](std::size_t done, std::size_t total) {
            lastDone = done;
            lastTotal = total;
        });
        EXPECT_EQ(outcome.message, (Message{"File Saved", "Done", MessageIcon::Information})) << text;
        EXPECT_EQ(lastDone, lastTotal) << text;
        EXPECT_EQ(fs::last_write_time(path), old) << text;
        EXPECT_EQ(test::ReadBytes(path), text);
        EXPECT_EQ(dir.Files(), std::vector<std::string>{"model.smf"});
        fs::remove(path);
    }
}

#ifndef _WIN32
// The conversion streams: a file of 96 MiB is fixed in a few MiB of memory, where holding the
// file and its conversion would take twice its size.
TEST(FixFile, ALargeFileIsFixedInBoundedMemory) {
    // Sanitizers reserve large ranges of address space for themselves, which a 32 MiB limit would
    // not leave room for.
    if (test::kSanitizerReservesMemory)
        GTEST_SKIP() << test::kNoLimitUnderSanitizer;
    test::TempDir dir;
    const std::string path = dir / "large.smf";
    constexpr std::uintmax_t kSize = std::uintmax_t{96} << 20;
    test::WriteSparseFile(path, "C3DMODEL\n4\n", kSize);
    // The limit applies to a child process, so the test runner keeps its own memory; the message
    // text comes back as what the child said.
    const test::ChildEnd child = test::RunWithAddressSpace(std::size_t{32} << 20, [&] {
        return FixFile(path).message.text;
    });
    EXPECT_EQ(child.signal, 0);
    EXPECT_EQ(child.said, "File Saved");
    // Four bytes are added: one carriage return for each of the two line feeds in the header, and
    // a CR LF after the unterminated tail.
    EXPECT_EQ(std::filesystem::file_size(path), kSize + 4);
    std::ifstream file(path, std::ios::binary);
    std::string start(13, '\0');
    file.read(start.data(), 13);
    EXPECT_EQ(start, "C3DMODEL\r\n4\r\n");
}
#endif

} // namespace
} // namespace quorvel
