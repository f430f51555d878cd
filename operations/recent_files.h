// The files opened last, newest first, kept in the settings store under "RecentFiles" as
// "File1" to "File10", and the folders they were in.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "platform/file_chooser.h"
#include "platform/settings_store.h"

namespace quorvel {

inline constexpr std::size_t kMostRecentFiles = 10;

// The stored list, newest first; empty keys and repeats are skipped.
std::vector<std::string> ReadRecentFiles(const SettingsStore& store);
// Stores list (at most kMostRecentFiles of it); the keys past its end are emptied.
void WriteRecentFiles(SettingsStore& store, const std::vector<std::string>& list);

// list with the opened paths put in front, the first of them newest, each once, cut to
// kMostRecentFiles.
std::vector<std::string> WithOpened(std::vector<std::string> list, const std::vector<std::string>& opened);

// The folders of list, in its order, each once.
std::vector<std::string> RecentFolders(const std::vector<std::string>& list);

// The folder an open-file dialog starts in: where the last file was chosen ("LastFolder"),
// or empty when none was stored.
std::string ReadLastFolder(const SettingsStore& store);
void WriteLastFolder(SettingsStore& store, const std::string& folder);

// The open-file dialogs of dialogs, started in the last folder (ReadLastFolder) with the
// recent files' folders beside them; the folder of each choice becomes the last folder. The
// save dialog is passed on as it is: it proposes its name in the current folder.
class RememberedFolders final : public FileChooser {
public:
    RememberedFolders(FileChooser& dialogs, SettingsStore& store) : m_dialogs(dialogs), m_store(store) {}
    std::optional<std::string> OpenOne(const FileFilter& filter) override;
    std::vector<std::string> OpenMany(const FileFilter& filter) override;
    std::optional<std::string> SaveOne(const FileFilter& filter, const std::string& name) override {
        return m_dialogs.SaveOne(filter, name);
    }

private:
    FileFilter Where(FileFilter filter) const;
    void Chosen(const std::string& path);

    FileChooser& m_dialogs;
    SettingsStore& m_store;
};

} // namespace quorvel
