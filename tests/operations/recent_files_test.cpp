// The recent files of File > Open Recent and the folders the open-file dialogs offer.
#include "operations/recent_files.h"

#include <gtest/gtest.h>

#include "io/path_names.h"
#include "tests/support/test_support.h"

namespace quorvel {
namespace {

using Paths = std::vector<std::string>;

// The result is the opened files followed by the old list, keeping the first of any repeats and at
// most ten entries. Opening c, a, c over a list holding a gives c, a.
TEST(RecentFiles, OpenedFilesGoInFrontOnceAndTheOldestFallOff) {
    const struct {
        Paths list;
        Paths opened;
        Paths result;
    } cases[] = {
        {{}, {"/m/a.smf"}, {"/m/a.smf"}},
        {{"/m/a.smf", "/m/b.smf"}, {"/m/b.smf"}, {"/m/b.smf", "/m/a.smf"}},
        // Several opened at once (a list's Add): the first of them is the newest.
        {{"/m/a.smf"}, {"/m/c.smf", "/m/a.smf", "/m/c.smf"}, {"/m/c.smf", "/m/a.smf"}},
        {{"/m/1", "/m/2", "/m/3", "/m/4", "/m/5", "/m/6", "/m/7", "/m/8", "/m/9", "/m/10"},
         {"/m/new"},
         {"/m/new", "/m/1", "/m/2", "/m/3", "/m/4", "/m/5", "/m/6", "/m/7", "/m/8", "/m/9"}},
        // Another letter case is another file.
        {{"/m/a.smf"}, {"/m/A.smf"}, {"/m/A.smf", "/m/a.smf"}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(WithOpened(c.list, c.opened), c.result);
}

// The list lives in numbered keys, File1 to File10. Writing a shorter list must blank the keys
// behind it, or the old File2 would come back on the next read.
TEST(RecentFiles, TheStoreKeepsTheListAndEmptiesKeysPastItsEnd) {
    test::MemorySettingsStore store;
    WriteRecentFiles(store, {"/m/a.smf", "/m/b.smf", "/m/c.smf"});
    EXPECT_EQ(ReadRecentFiles(store), (Paths{"/m/a.smf", "/m/b.smf", "/m/c.smf"}));
    WriteRecentFiles(store, {"/m/c.smf"});
    EXPECT_EQ(ReadRecentFiles(store), Paths{"/m/c.smf"});
    EXPECT_EQ(store.values.at({"RecentFiles", "File2"}), "");
    EXPECT_EQ(store.values.at({"RecentFiles", "File10"}), "");
    WriteRecentFiles(store, {});
    EXPECT_EQ(ReadRecentFiles(store), Paths{});
}

// File2 is missing and is passed over, File4 repeats File1 and is dropped, and File11 lies past
// the ten keys that are read.
TEST(RecentFiles, AStoreEditedByHandReadsWithoutGapsOrRepeats) {
    test::MemorySettingsStore store;
    store.values[{"RecentFiles", "File1"}] = "/m/a.smf";
    store.values[{"RecentFiles", "File3"}] = "/m/b.smf";
    store.values[{"RecentFiles", "File4"}] = "/m/a.smf";
    store.values[{"RecentFiles", "File11"}] = "/m/past.smf";
    EXPECT_EQ(ReadRecentFiles(store), (Paths{"/m/a.smf", "/m/b.smf"}));
}

// A folder keeps the place of its first file, so the second file from "/m/walk" adds nothing. A
// file at the root gives "/", not an empty text.
TEST(RecentFiles, FoldersFollowTheListEachOnce) {
    EXPECT_EQ(RecentFolders({"/m/walk/a.smf", "/m/run/b.smf", "/m/walk/c.smf", "/top.smf"}),
              (Paths{"/m/walk", "/m/run", "/"}));
    EXPECT_EQ(RecentFolders({}), Paths{});
}

// Storing the folder must not make an entry in the recent list.
TEST(RecentFiles, TheLastFolderIsStoredApart) {
    test::MemorySettingsStore store;
    EXPECT_EQ(ReadLastFolder(store), "");
    WriteLastFolder(store, "/m/walk");
    EXPECT_EQ(ReadLastFolder(store), "/m/walk");
    EXPECT_EQ(ReadRecentFiles(store), Paths{});
}

// The dialogs behind RememberedFolders: what each call was asked, and the answers given in turn.
class AnsweringDialogs final : public FileChooser {
public:
    // Goes through OpenMany so that both kinds of open dialog use the same script and leave one
    // entry in asked. An empty answer becomes nullopt, which stands for a cancel.
    std::optional<std::string> OpenOne(const FileFilter& filter) override {
        const Paths answer = OpenMany(filter);
        return answer.empty() ? std::nullopt : std::optional<std::string>(answer.front());
    }
    // The filter is recorded before the answer is taken from the front of the script. Once the
    // script is used up, further calls act as cancelled dialogs.
    Paths OpenMany(const FileFilter& filter) override {
        asked.push_back(filter);
        Paths answer = answers.empty() ? Paths{} : answers.front();
        if (!answers.empty())
            answers.erase(answers.begin());
        return answer;
    }
    // Takes nothing from answers, but still adds to asked, so a save moves the index of later
    // calls.
    std::optional<std::string> SaveOne(const FileFilter& filter, const std::string& name) override {
        asked.push_back(filter);
        return "/m/saved/" + name;
    }
    std::vector<Paths> answers;
    std::vector<FileFilter> asked;
};

TEST(RememberedFolders, OpenDialogsStartInTheLastFolderWithTheRecentFoldersBeside) {
    test::MemorySettingsStore store;
    AnsweringDialogs dialogs;
    RememberedFolders folders(dialogs, store);
    // One answer for each of the four open calls below, in order; the empty ones are cancels.
    dialogs.answers = {{"/m/walk/a.smf"}, {}, {"/m/run/b.smf", "/m/walk/c.smf"}, {}};
    ASSERT_EQ(folders.OpenOne(FileFilter{}), "/m/walk/a.smf");
    EXPECT_EQ(dialogs.asked[0].folder, "");
    EXPECT_EQ(dialogs.asked[0].recentFolders, Paths{});

    // The recent files come from the store at the time of the call: the next dialog is offered
    // their folders in list order.
    WriteRecentFiles(store, {"/m/walk/a.smf", "/m/old/x.smf"});
    EXPECT_EQ(folders.OpenOne(FileFilter{"Open", "SMF Files (*.smf)"}), std::nullopt);
    // The caller's title comes through, so the wrapper adds the folders to the filter without
    // replacing the rest.
    EXPECT_EQ(dialogs.asked[1].title, "Open");
    EXPECT_EQ(dialogs.asked[1].folder, "/m/walk");
    EXPECT_EQ(dialogs.asked[1].recentFolders, (Paths{"/m/walk", "/m/old"}));
    EXPECT_EQ(ReadLastFolder(store), "/m/walk") << "a cancel changes nothing";

    // Several files: the first one's folder.
    EXPECT_EQ(folders.OpenMany(FileFilter{}).size(), 2U);
    // The second file lies in "/m/walk", but the first one decides.
    EXPECT_EQ(ReadLastFolder(store), "/m/run");
    EXPECT_EQ(folders.OpenMany(FileFilter{}), Paths{});
    EXPECT_EQ(dialogs.asked[3].folder, "/m/run");

    // The save dialog proposes its name where the outputs go, and moves nothing.
    EXPECT_EQ(folders.SaveOne(FileFilter{}, "a.glb"), "/m/saved/a.glb");
    // The save is the fifth call, index 4. Its folder stays empty although "/m/run" is stored, and
    // the stored folder stays as it was.
    EXPECT_EQ(dialogs.asked[4].folder, "");
    EXPECT_EQ(ReadLastFolder(store), "/m/run");
}

// The separator itself is dropped, except at the root, where nothing else would be left. A path
// that ends in a separator loses just that.
TEST(FolderOfPath, KeepsWhatPrecedesTheLastSeparator) {
    const std::vector<std::pair<std::string, std::string>> cases{
        {"/models/walk/frame01.smf", "/models/walk"},
        {"/a.smf", "/"},
        {"frame01.smf", ""},
        {"", ""},
        {"/models/walk/", "/models/walk"},
    };
    for (const auto& [path, folder] : cases)
        EXPECT_EQ(FolderOfPath(path), folder) << path;
}

#ifdef _WIN32
// The backslash after the drive must stay, as "C:" alone means the current folder of that drive.
// Both kinds of slash separate, and the last one of either kind makes the cut.
TEST(FolderOfPath, KeepsTheDriveRootOnWindows) {
    EXPECT_EQ(FolderOfPath("C:\\a.smf"), "C:\\");
    EXPECT_EQ(FolderOfPath("C:\\models/walk\\a.smf"), "C:\\models/walk");
}
#endif

} // namespace
} // namespace quorvel
