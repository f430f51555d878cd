// Saves that meet something else happening at the same time: a kill, a stop signal, another
// save of the same target, a link that someone else put into a shared folder.
#ifndef _WIN32

#include "io/atomic_file.h"
#include "io/stop_signals.h"

#include <gtest/gtest.h>

#include <atomic>
#include <csignal>
#include <fstream>
#include <sstream>
#include <thread>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include "tests/support/child_process.h"
#include "tests/support/test_support.h"

namespace quorvel {
namespace {

namespace fs = std::filesystem;

#ifdef __linux__
// The temporary has no name while it is written, so that a kill -9 or a power cut leaves none.
TEST(SafeSaves, TheTemporaryHasNoNameWhileItIsWritten) {
    test::TempDir dir;
    test::WriteBytes(dir / "old.smf", "older");
    for (const char* name : {"old.smf", "new.smf"}) {
        AtomicFile file(dir / name);
        file.Write("newer");
        EXPECT_EQ(dir.Files(), std::vector<std::string>{"old.smf"}) << name;
        EXPECT_TRUE(file.Commit()) << name;
        EXPECT_EQ(test::ReadBytes(dir / name), "newer");
    }
    EXPECT_EQ(dir.Files(), (std::vector<std::string>{"new.smf", "old.smf"}));
}

// While another program holds the target's lock, a save waits, and only then puts its content
// in place: in place for a file of several links, by a rename for one of one.
TEST(SafeSaves, ASaveWaitsForTheTargetsLock) {
    for (const bool linked : {true, false}) {
        test::TempDir dir;
        const std::string path = dir / "model.smf";
        test::WriteBytes(path, "older");
        if (linked)
            fs::create_hard_link(path, dir / "other.smf");
        const int held = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
        ASSERT_GE(held, 0);
        ASSERT_EQ(::flock(held, LOCK_EX), 0);
        struct stat status {};
        ASSERT_EQ(::fstat(held, &status), 0);

        std::atomic<bool> saved{false};
        std::jthread save([&] {
            EXPECT_TRUE(WriteFileAtomically(path, "newer"));
            saved = true;
        });
        while (!saved && !test::SomeoneWaitsForTheLock(status.st_ino))
            std::this_thread::yield();
        EXPECT_FALSE(saved) << "the save went ahead under another's lock, linked " << linked;
        EXPECT_EQ(test::ReadBytes(path), "older");
        ::close(held);
        save.join();
        EXPECT_EQ(test::ReadBytes(path), "newer") << linked;
    }
}
#endif

// In a sticky folder that everyone may write, a link of a third user is not followed for
// writing; links of this user or of the folder's owner are, as everywhere else.
TEST(SafeSaves, ALinkOfAnotherUserInASharedFolderIsNotFollowed) {
    if (::geteuid() != 0)
        GTEST_SKIP() << "needs root to make a link of another user";
    constexpr uid_t kStranger = 4321;
    constexpr uid_t kFolderOwner = 4322;
    const struct {
        const char* what;
        mode_t folderMode;
        uid_t linkOwner;
        bool followed;
    } cases[] = {
        {"a stranger's link in a shared folder", 01777, kStranger, false},
        {"the folder owner's link", 01777, kFolderOwner, true},
        {"this user's link", 01777, 0, true},
        {"a stranger's link in a folder without the sticky bit", 0777, kStranger, true},
        {"a stranger's link in a sticky folder only its owner writes", 01755, kStranger, true},
    };
    for (const auto& c : cases) {
        test::TempDir dir;
        const std::string victim = dir / "victim.smf";
        test::WriteBytes(victim, "precious");
        fs::create_directory(dir / "shared");
        ASSERT_EQ(::chown((dir / "shared").c_str(), kFolderOwner, kFolderOwner), 0);
        ASSERT_EQ(::chmod((dir / "shared").c_str(), c.folderMode), 0);
        const std::string link = dir / "shared/model.smf";
        fs::create_symlink(victim, link);
        ASSERT_EQ(::lchown(link.c_str(), c.linkOwner, c.linkOwner), 0);

        const WriteResult result = WriteFileAtomically(link, "newer");
        if (c.followed) {
            EXPECT_TRUE(result) << c.what << ": " << result.fault;
            EXPECT_EQ(test::ReadBytes(victim), "newer") << c.what;
        } else {
            EXPECT_EQ(result.fault, "Symbolic link in a shared folder belongs to another user") << c.what;
            EXPECT_EQ(test::ReadBytes(victim), "precious") << c.what;
        }
        EXPECT_TRUE(fs::is_symlink(link)) << c.what;
        EXPECT_EQ(test::FilesIn(dir / "shared"), std::vector<std::string>{"model.smf"}) << c.what;
    }
}

// The child's standard error goes to a file, so that the test reads what it said.
std::string ReadAll(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

void SendStandardErrorTo(const std::string& path) {
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    ::dup2(fd, STDERR_FILENO);
    ::close(fd);
}

// A stop signal in the middle of a save: the program ends with the shells' status, the
// temporary gone and the target as it was. The child holds in pause() until the signal's
// watcher ends it, so nothing races a timer.
TEST(SafeSaves, AStopSignalDuringASaveLeavesTheTargetAsItWas) {
    for (const test::StopSignal& c : test::kStopSignals) {
        test::TempDir dir;
        const std::string path = dir / "model.smf";
        test::WriteBytes(path, "older");
        const test::ChildEnd child = test::RunInChild([&] {
            SendStandardErrorTo(dir / "said.txt");
            StopSavesOnSignals();
            AtomicFile file(path);
            file.Write("half of the new");
            std::raise(c.signal);
            for (;;)
                ::pause();
            return std::string();
        });
        EXPECT_EQ(child.signal, 0) << c.signal;
        EXPECT_EQ(child.status, c.status) << c.signal;
        EXPECT_EQ(test::ReadBytes(path), "older") << c.signal;
        EXPECT_EQ(ReadAll(dir / "said.txt"), "Save stopped: " + path + " is as it was\n") << c.signal;
        EXPECT_EQ(dir.Files(), (std::vector<std::string>{"model.smf", "said.txt"})) << c.signal;
    }
}

// A signal that comes while a file of several links is rewritten in place waits for the end of
// the rewrite: never half new, half old.
TEST(SafeSaves, AStopSignalDuringAnInPlaceRewriteLetsItFinish) {
    test::TempDir dir;
    const std::string path = dir / "model.smf";
    test::WriteBytes(path, "older");
    fs::create_hard_link(path, dir / "other.smf");
    const test::ChildEnd child = test::RunInChild([&] {
        SendStandardErrorTo(dir / "said.txt");
        StopSavesOnSignals();
        AtomicFile file(path);
        file.Write("newer, and longer than before");
        const WriteResult result = file.Commit([] {
            std::raise(SIGINT); // the content is about to go in
            return std::string();
        });
        if (!result)
            return result.fault;
        for (;;)
            ::pause();
        return std::string();
    });
    EXPECT_EQ(child.status, 130);
    EXPECT_EQ(child.said, "");
    EXPECT_EQ(test::ReadBytes(dir / "other.smf"), "newer, and longer than before");
    EXPECT_EQ(ReadAll(dir / "said.txt"), "Save stopped after " + path + " was written whole\n");
    EXPECT_EQ(dir.Files(), (std::vector<std::string>{"model.smf", "other.smf", "said.txt"}));
}

} // namespace
} // namespace quorvel

#endif
