// The replacement rules of POSIX systems; Windows has its own in file_system_test.cpp.
#ifndef _WIN32

#include "io/atomic_file.h"

#include <gtest/gtest.h>

#include <linux/capability.h>
#include <sys/stat.h>
#include <unistd.h>

#include "tests/support/test_support.h"

namespace quorvel {
namespace {

namespace fs = std::filesystem;

// The word struct is needed because the function stat hides the type of the same name. Links are
// followed, so for a symlink this describes its target. On failure the zeroed status is returned
// and the test goes on.
struct stat Stat(const std::string& path) {
    struct stat status {};
    EXPECT_EQ(::stat(path.c_str(), &status), 0) << path;
    return status;
}

mode_t Mode(const std::string& path) {
    // Keeps the permission, set-id and sticky bits and drops those of the file type.
    return Stat(path).st_mode & 07777;
}

// gtest makes a new fixture object for each test, so each has a directory of its own and can check
// the full list of its files for leftovers.
class AtomicFileTest : public ::testing::Test {
protected:
    // A file of the test's own with the given content and permission bits.
    std::string Existing(const std::string& name, const std::string& content, mode_t mode = 0644) {
        const std::string path = dir / name;
        test::WriteBytes(path, content);
        // The mode is set after the write, since the umask would trim it at creation and a mode
        // like 0444 could block the write itself.
        EXPECT_EQ(::chmod(path.c_str(), mode), 0);
        return path;
    }

    test::TempDir dir;
};

TEST_F(AtomicFileTest, ANewFileAppearsWhole) {
    // The umask can only be read by setting it, so it is put back at once. With a mask of 022 the
    // new file must get 0644.
    const mode_t mask = ::umask(022);
    ::umask(mask);
    EXPECT_TRUE(WriteFileAtomically(dir / "new.smf", "content"));
    EXPECT_EQ(test::ReadBytes(dir / "new.smf"), "content");
    EXPECT_EQ(Mode(dir / "new.smf"), 0666 & ~mask);
    EXPECT_EQ(dir.Files(), std::vector<std::string>{"new.smf"});
}

TEST_F(AtomicFileTest, ContentCanComeInSeveralWrites) {
    const std::string path = Existing("model.smf", "older");
    {
        AtomicFile file(path);
        file.Write("C3D");
        file.Write("");
        file.Write("MODEL");
        EXPECT_EQ(test::ReadBytes(path), "older"); // nothing shows before the commit
        EXPECT_TRUE(file.Commit());
    }
    EXPECT_EQ(test::ReadBytes(path), "C3DMODEL");

    // Two ways to end without a commit: an explicit Abandon, after which Commit must refuse, and
    // plain destruction at the end of the loop body. Both must leave the old content and no
    // temporary file.
    for (const bool abandon : {true, false}) {
        AtomicFile file(path);
        file.Write("never");
        if (abandon) {
            file.Abandon();
            EXPECT_FALSE(file.Commit());
        }
    }
    EXPECT_EQ(test::ReadBytes(path), "C3DMODEL");
    EXPECT_EQ(dir.Files(), std::vector<std::string>{"model.smf"});
}

// Past a few megabytes, the content goes to disk while it is still being written.
TEST_F(AtomicFileTest, ALargeSaveIsWhole) {
    const std::string path = Existing("large.smf", "older");
    std::string content;
    // A little over 20 MiB, written below in 21 pieces. Neither the total nor the piece size is a
    // round number, so block borders fall in the middle of pieces.
    for (int i = 0; content.size() < (std::size_t{20} << 20) + 12345; ++i)
        content += std::to_string(i) + ",0.5,-0.25\r\n";
    {
        AtomicFile file(path);
        for (std::size_t at = 0; at < content.size(); at += 999'983)
            file.Write(std::string_view(content).substr(at, 999'983));
        EXPECT_TRUE(file.Commit());
    }
    // EXPECT_EQ would print both strings of 20 MB on a mismatch.
    EXPECT_TRUE(test::ReadBytes(path) == content);
    EXPECT_EQ(dir.Files(), std::vector<std::string>{"large.smf"});
}

TEST_F(AtomicFileTest, AModeIsKept) {
    for (const mode_t mode : {0600U, 0640U, 0755U, 0200U}) {
        const std::string path = Existing("kept.smf", "older", mode);
        EXPECT_TRUE(WriteFileAtomically(path, "newer"));
        EXPECT_EQ(Mode(path), mode);
        // Mode 0200 denies reading even to the owner, so access is opened before the content is
        // checked and before the next round rewrites the file.
        EXPECT_EQ(::chmod(path.c_str(), 0600), 0);
        EXPECT_EQ(test::ReadBytes(path), "newer");
    }
}

TEST_F(AtomicFileTest, ASymlinkStaysAndTheFileItPointsToGetsTheContent) {
    fs::create_directories(dir / "models");
    fs::create_directories(dir / "links");
    const std::string real = Existing("models/real.smf", "older", 0640);
    // A relative target is resolved from the folder of the link, not from the working directory.
    fs::create_symlink("../models/real.smf", dir / "links/link.smf");
    fs::create_symlink("link.smf", dir / "links/link2.smf"); // a link to a link
    fs::create_symlink("../models/missing.smf", dir / "links/dangling.smf");

    EXPECT_TRUE(WriteFileAtomically(dir / "links/link2.smf", "newer"));
    EXPECT_EQ(test::ReadBytes(real), "newer");
    EXPECT_EQ(Mode(real), 0640);
    EXPECT_TRUE(fs::is_symlink(dir / "links/link.smf"));
    EXPECT_TRUE(fs::is_symlink(dir / "links/link2.smf"));

    // A link to no file makes the file it names.
    EXPECT_TRUE(WriteFileAtomically(dir / "links/dangling.smf", "made"));
    EXPECT_TRUE(fs::is_symlink(dir / "links/dangling.smf"));
    EXPECT_EQ(test::ReadBytes(dir / "models/missing.smf"), "made");
    // Both folders are listed, since a temporary file could be left beside the link or beside its
    // target.
    EXPECT_EQ(test::FilesIn(dir / "models"), (std::vector<std::string>{"missing.smf", "real.smf"}));
    EXPECT_EQ(test::FilesIn(dir / "links"),
              (std::vector<std::string>{"dangling.smf", "link.smf", "link2.smf"}));

    // The link names itself, so resolving it never ends and the system gives ELOOP.
    fs::create_symlink("loop.smf", dir / "loop.smf");
    EXPECT_EQ(WriteFileAtomically(dir / "loop.smf", "x").fault, "Too many levels of symbolic links");
}

TEST_F(AtomicFileTest, HardLinksStayTogether) {
    const std::string path = Existing("one.smf", "older");
    fs::create_hard_link(path, dir / "two.smf");
    // The longer content goes first, so that the second write also shows that no old tail stays
    // behind the shorter one.
    EXPECT_TRUE(WriteFileAtomically(path, "newer, and longer than before"));
    EXPECT_TRUE(WriteFileAtomically(path, "newer"));
    EXPECT_EQ(test::ReadBytes(dir / "two.smf"), "newer");
    // A rename over the path would give it a new inode and leave two.smf with the old content.
    EXPECT_EQ(Stat(path).st_ino, Stat(dir / "two.smf").st_ino);
    EXPECT_EQ(dir.Files(), (std::vector<std::string>{"one.smf", "two.smf"}));
}

TEST_F(AtomicFileTest, RefusalsSayWhyAndChangeNothing) {
    const std::string readOnly = Existing("read-only.smf", "older", 0444);
    fs::create_directory(dir / "folder.smf");
    // Opening a pipe for writing blocks until a reader comes, so the refusal must come without
    // waiting for one.
    ASSERT_EQ(::mkfifo((dir / "pipe.smf").c_str(), 0644), 0);
    fs::create_directory(dir / "locked");
    EXPECT_EQ(::chmod((dir / "locked").c_str(), 0555), 0);
    const struct {
        std::string path, fault;
    } cases[] = {
        {readOnly, "Permission denied"}, // root too: no write permission at all means read-only
        {dir / "folder.smf", "Is a directory"},   {dir / "no such folder/x.smf", "No such file or directory"},
        {readOnly + "/x.smf", "Not a directory"}, {dir / "locked/x.smf", "Permission denied"},
        {dir / "pipe.smf", "Not a regular file"},
    };
    {
        // Root's CAP_DAC_OVERRIDE passes over permission checks, and with it the locked folder
        // would accept a new file.
        const test::WithoutCapabilities asAUser{CAP_DAC_OVERRIDE};
        for (const auto& c : cases)
            EXPECT_EQ(WriteFileAtomically(c.path, "newer").fault, c.fault) << c.path;
    }
    EXPECT_EQ(test::ReadBytes(readOnly), "older");
    EXPECT_EQ(Mode(readOnly), 0444);
    EXPECT_EQ(dir.Files(), (std::vector<std::string>{"folder.smf", "locked", "pipe.smf", "read-only.smf"}));
    EXPECT_TRUE(test::FilesIn(dir / "locked").empty());
    EXPECT_TRUE(test::FilesIn(dir / "folder.smf").empty());
}

TEST_F(AtomicFileTest, NamesUpToTheSystemsLimitWork) {
    // 255 bytes is the usual limit for a file name on Linux. A temporary name made by lengthening
    // the target's would not fit, neither when the file is created nor when it is replaced.
    for (const std::size_t length : {248U, 255U}) {
        const std::string name = std::string(length - 4, 'n') + ".smf";
        EXPECT_TRUE(WriteFileAtomically(dir / name, "new")) << length;
        EXPECT_TRUE(WriteFileAtomically(dir / name, "replaced")) << length;
        EXPECT_EQ(test::ReadBytes(dir / name), "replaced");
        fs::remove(dir / name);
    }
    EXPECT_TRUE(dir.Files().empty());
}

// Files of another user can only be made by root.
class OtherOwnerTest : public AtomicFileTest {
protected:
    static constexpr uid_t kOwner = 4321;
    static constexpr gid_t kGroup = 4322;

    void SetUp() override {
        // A skip in SetUp also keeps the test body from running, so the tests can rely on path
        // being set.
        if (::geteuid() != 0)
            GTEST_SKIP() << "needs root to make a file of another user";
        path = Existing("tool.smf", "older");
        ASSERT_EQ(::chown(path.c_str(), kOwner, kGroup), 0);
        ASSERT_EQ(::chmod(path.c_str(), 04755), 0); // after chown, which clears set-id bits
    }

    std::string path;
};

TEST_F(OtherOwnerTest, OwnerGroupAndSetIdBitsAreKept) {
    EXPECT_TRUE(WriteFileAtomically(path, "newer"));
    const struct stat status = Stat(path);
    EXPECT_EQ(status.st_uid, kOwner);
    EXPECT_EQ(status.st_gid, kGroup);
    // A change of owner clears the set-id bits, so they survive only if the mode is set after it.
    EXPECT_EQ(status.st_mode & 07777, 04755);
    EXPECT_EQ(test::ReadBytes(path), "newer");
}

TEST_F(OtherOwnerTest, AnOwnerThatCannotBeKeptGetsTheContentInPlace) {
    const ino_t inode = Stat(path).st_ino;
    {
        // Without CAP_CHOWN even root cannot give a new file to kOwner, so a replacement would
        // change hands. The unchanged inode below shows that the existing file was written
        // instead.
        const test::WithoutCapabilities cannotChown{CAP_CHOWN};
        EXPECT_TRUE(WriteFileAtomically(path, "newer"));
    }
    const struct stat status = Stat(path);
    EXPECT_EQ(status.st_ino, inode);
    EXPECT_EQ(status.st_uid, kOwner); // never a set-id file handed to another owner
    EXPECT_EQ(status.st_gid, kGroup);
    EXPECT_EQ(test::ReadBytes(path), "newer");
    EXPECT_EQ(dir.Files(), std::vector<std::string>{"tool.smf"});
}

} // namespace
} // namespace quorvel

#endif
