// The open-file dialog as the programs show it: where it starts, and the places beside it.
#include <gtest/gtest.h>

#include <QStandardPaths>
#include <QUrl>
#include <filesystem>

#include "platform/qt_file_chooser.h"
#include "tests/support/test_support.h"

namespace quorvel::test {
namespace {

// Checks the dialog that MakeOpenDialog builds by reading its properties back, without running it.
// Folders are made in a temporary directory and named in a FileFilter; the dialog's directory,
// sidebar and history then show which of them it took. One test covers folders that exist, the
// other a start folder that is empty or missing.
QString Native(const std::filesystem::path& path) {
    return QString::fromStdString(path.string());
}

class OpenDialogTest : public ::testing::Test {
protected:
    // The dialog keeps its own state in the user's settings when it goes: not the tester's.
    OpenDialogTest() { QStandardPaths::setTestModeEnabled(true); }
    // Test mode is a setting of the whole process, so it is turned off again for the tests that
    // follow.
    ~OpenDialogTest() override { QStandardPaths::setTestModeEnabled(false); }
    TempDir dir;
};

TEST_F(OpenDialogTest, StartsInTheFolderAskedForWithTheRecentFoldersThatAreThere) {
    std::filesystem::create_directories(dir.path() / "walk");
    std::filesystem::create_directories(dir.path() / "run");
    FileFilter filter;
    filter.folder = (dir.path() / "walk").string();
    // "gone" is never created; the sidebar and history below must leave it out and keep the order
    // of the other two.
    filter.recentFolders = {(dir.path() / "walk").string(), (dir.path() / "gone").string(),
                            (dir.path() / "run").string()};
    for (const QFileDialog::FileMode mode : {QFileDialog::ExistingFile, QFileDialog::ExistingFiles}) {
        const std::unique_ptr<QFileDialog> dialog = MakeOpenDialog(nullptr, filter, mode);
        EXPECT_EQ(dialog->fileMode(), mode);
        EXPECT_EQ(dialog->windowTitle(), QStringLiteral("Open SMF File"));
        EXPECT_EQ(dialog->nameFilters(), (QStringList{QStringLiteral("SMF Files (*.smf)"), QStringLiteral("All Files (*)")}));
        // Qt reports paths with forward slashes, so this one is converted before it is compared
        // with the native form.
        EXPECT_EQ(QDir::toNativeSeparators(dialog->directory().absolutePath()), Native(dir.path() / "walk"));
        // The first two places are the computer and the home folder; the recent folders come after
        // them.
        const QList<QUrl> places{QUrl(QStringLiteral("file:")), QUrl::fromLocalFile(QDir::homePath()),
                                 QUrl::fromLocalFile(Native(dir.path() / "walk")),
                                 QUrl::fromLocalFile(Native(dir.path() / "run"))};
        EXPECT_EQ(dialog->sidebarUrls(), places);
        EXPECT_EQ(dialog->history(), (QStringList{Native(dir.path() / "walk"), Native(dir.path() / "run")}));
    }
}

TEST_F(OpenDialogTest, AFolderThatHasGoneGivesTheCurrentFolder) {
    for (const std::string& folder : {std::string(), (dir.path() / "gone").string()}) {
        FileFilter filter;
        filter.folder = folder;
        const std::unique_ptr<QFileDialog> dialog = MakeOpenDialog(nullptr, filter, QFileDialog::ExistingFile);
        EXPECT_EQ(dialog->directory().absolutePath(), QDir::currentPath()) << folder;
        // With no recent folders given, only the computer and the home folder remain.
        EXPECT_EQ(dialog->sidebarUrls().size(), 2) << folder;
    }
}

} // namespace
} // namespace quorvel::test
