// A file that changes while it is read ends the read in a fault: no model made of two versions,
// no fix that writes an old head in front of a new tail. Windows keeps writers and renames off
// a file while it is open for reading, so there these changes cannot happen at all.
#ifndef _WIN32
#include "fixer/line_endings.h"
#include "io/byte_source.h"
#include "model/read_file.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <functional>

#include "io/utf8_path.h"
#include "tests/support/test_support.h"

namespace quorvel {
namespace {

namespace fs = std::filesystem;

// The ways a file changes under a reader. Each leaves the path naming a file that differs from
// the one opened; the old file's times lie an hour back, so that a rewrite of the same size in
// the same clock tick still shows.
struct Change {
    const char* what;
    std::function<void(const std::string& path)> make;
};

const Change kChanges[] = {
    {"grown", [](const std::string& path) { test::WriteBytes(path, test::ReadBytes(path) + "0,1,2\r\n"); }},
    {"truncated",
     [](const std::string& path) { fs::resize_file(PathFromUtf8(path), fs::file_size(PathFromUtf8(path)) / 2); }},
    {"rewritten, same size",
     [](const std::string& path) {
         std::string bytes = test::ReadBytes(path);
         bytes[bytes.size() - 3] = '7';
         test::WriteBytes(path, bytes);
     }},
    {"renamed over",
     [](const std::string& path) {
         test::WriteBytes(path + ".new", test::ReadBytes(path));
         fs::rename(PathFromUtf8(path + ".new"), PathFromUtf8(path));
     }},
    {"removed", [](const std::string& path) { fs::remove(PathFromUtf8(path)); }},
};

void AgeFile(const std::string& path) {
    const fs::path file = PathFromUtf8(path);
    fs::last_write_time(file, fs::last_write_time(file) - std::chrono::hours(1));
}

std::string Model(bool lineFeedsOnly) {
    std::string text = test::SmfText({test::PartShape{.vertices = 40, .frames = 2, .faces = 10}});
    if (lineFeedsOnly)
        std::erase(text, '\r');
    return text;
}

TEST(ChangedFile, TheSourceTellsEveryChangeAndNoneWhenThereIsNone) {
    test::TempDir dir;
    const std::string path = dir / "model.smf";
    for (const Change& change : kChanges) {
        test::WriteBytes(path, Model(false));
        AgeFile(path);
        FileSource source(path);
        ASSERT_TRUE(source.IsOpen());
        EXPECT_FALSE(source.Changed()) << change.what;
        change.make(path);
        EXPECT_TRUE(source.Changed()) << change.what;
    }
}

TEST(ChangedFile, AModelChangedWhileItIsReadIsAFault) {
    test::TempDir dir;
    const std::string path = dir / "model.smf";
    for (const Change& change : kChanges) {
        test::WriteBytes(path, Model(false));
        AgeFile(path);
        bool changed = false;
        ReadRules rules;
        rules.blockBytes = 64;
        rules.progress = [&](std::uint64_t, std::uint64_t) {
            if (!std::exchange(changed, true))
                change.make(path);
        };
        const ReadResult read = ReadModelFile(path, rules);
        EXPECT_TRUE(changed) << change.what;
        EXPECT_EQ(read.fault, fault::kFileChanged) << change.what;
        EXPECT_TRUE(read.model.parts.empty()) << change.what;
    }
    // The same file, left alone, reads.
    test::WriteBytes(path, Model(false));
    EXPECT_TRUE(ReadModelFile(path).ok());
}

TEST(ChangedFile, AFileChangedWhileItIsFixedIsLeftAsTheOtherWriterMadeIt) {
    test::TempDir dir;
    const std::string path = dir / "model.smf";
    for (const Change& change : kChanges) {
        test::WriteBytes(path, Model(true));
        AgeFile(path);
        std::string after;
        const Outcome outcome = FixFile(path, [&](std::size_t done, std::size_t) {
            if (done == 0) {
                change.make(path);
                after = fs::exists(PathFromUtf8(path)) ? test::ReadBytes(path) : "";
            }
        });
        EXPECT_EQ(outcome.message, (Message{"File changed while it was read\r\n" + path, kTitleNotSaved,
                                            MessageIcon::Exclamation}))
            << change.what;
        EXPECT_FALSE(outcome.done) << change.what;
        if (fs::exists(PathFromUtf8(path))) {
            EXPECT_EQ(test::ReadBytes(path), after) << change.what;
        }
        fs::remove(PathFromUtf8(path + ".new"));
    }
}

} // namespace
} // namespace quorvel

#endif
