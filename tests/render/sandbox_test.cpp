// quorvel-thumbnailer as GNOME's file manager runs it: in a bubblewrap sandbox with a read-only
// /usr, a private /tmp holding only the input and the output folder, no network, no display and
// no environment.
#include <gtest/gtest.h>

#include <cstdlib>
#include <sys/wait.h>

#include "render/png_file.h"
#include "tests/support/test_support.h"

namespace quorvel {
namespace {

std::string Quoted(const std::string& text) {
    std::string quoted = "'";
    for (const char c : text)
        quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return quoted + "'";
}

// Runs the thumbnailer in the sandbox on input; the exit status, and the output as the
// sandbox left it in folder.
int RunSandboxed(const std::string& input, const test::TempDir& folder, const std::string& size) {
    const std::string command =
        "env -i /usr/bin/bwrap --ro-bind /usr /usr --symlink usr/lib /lib --symlink usr/lib64 /lib64 "
        "--symlink usr/bin /bin --symlink usr/sbin /sbin --ro-bind-try /etc/ld.so.cache /etc/ld.so.cache "
        "--proc /proc --dev /dev --chdir / --setenv GIO_USE_VFS local --unshare-all --die-with-parent "
        "--tmpfs /tmp --ro-bind " +
        Quoted(QUORVEL_THUMBNAILER) + " /tmp/quorvel-thumbnailer --ro-bind " + Quoted(input) +
        " /tmp/gnome-desktop-file-to-thumbnail.smf --bind " + Quoted(folder.path().string()) +
        " /tmp/gnome-desktop-thumbnailer /tmp/quorvel-thumbnailer -s " + size +
        " /tmp/gnome-desktop-file-to-thumbnail.smf /tmp/gnome-desktop-thumbnailer/thumbnail.png";
    const int status = std::system(command.c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// A chroot, or a container that forbids user namespaces, lets bubblewrap make no sandbox at all:
// then there is nothing to run the thumbnailer in, and a refusal would look like its own.
class Sandbox : public ::testing::Test {
protected:
    void SetUp() override {
        if (std::system(
                "env -i /usr/bin/bwrap --ro-bind /usr /usr --symlink usr/lib /lib --symlink usr/lib64 /lib64 "
                "--symlink usr/bin /bin --unshare-all /usr/bin/true >/dev/null 2>&1") != 0)
            GTEST_SKIP() << "bubblewrap can make no sandbox here (no user namespaces, as in a chroot)";
    }
};

TEST_F(Sandbox, ThumbnailIsWrittenWithNoDisplay) {
    test::TempDir folder;
    ASSERT_EQ(RunSandboxed(test::DataPath("box_walk.smf"), folder, "200"), 0);
    const std::optional<RgbaImage> image = ReadPng(folder / "thumbnail.png", 1U << 20U);
    ASSERT_TRUE(image.has_value());
    EXPECT_EQ(image->width, 200);
    EXPECT_EQ(image->height, 200);
    EXPECT_EQ(image->At(100, 100)[3], 255);
    EXPECT_EQ(image->At(0, 0)[3], 0);
}

TEST_F(Sandbox, BrokenFileLeavesNoThumbnail) {
    test::TempDir folder;
    EXPECT_EQ(RunSandboxed(test::DataPath("not_smf.smf"), folder, "128"), 1);
    EXPECT_TRUE(folder.Files().empty());
}

} // namespace
} // namespace quorvel
