/*
 * Keeps the recently opened files and the last used folder in the settings store, and feeds both
 * to the file dialogs. RememberedFolders completes a filter from the store, shows the dialog, and
 * then stores the folder of what was chosen. Choosing a file there does not add it to the recent
 * list: that takes WithOpened to merge the paths and WriteRecentFiles to store the result.
 */
#include "operations/recent_files.h"

#include <algorithm>

#include "io/path_names.h"

namespace quorvel {

namespace {

constexpr const char* kSection = "RecentFiles";

std::string Key(std::size_t index) {
    return "File" + std::to_string(index + 1);
}

void PutOnce(std::vector<std::string>& list, const std::string& item) {
    if (!item.empty() && std::find(list.begin(), list.end(), item) == list.end())
        list.push_back(item);
}

} // namespace

std::vector<std::string> ReadRecentFiles(const SettingsStore& store) {
    std::vector<std::string> list;
    for (std::size_t i = 0; i < kMostRecentFiles; ++i)
        PutOnce(list, store.Get(kSection, Key(i), ""));
    return list;
}

void WriteRecentFiles(SettingsStore& store, const std::vector<std::string>& list) {
    // Each slot is written, so a shorter list blanks the old entries beyond its end; reading drops
    // the blanks again.
    for (std::size_t i = 0; i < kMostRecentFiles; ++i)
        store.Set(kSection, Key(i), i < list.size() ? list[i] : std::string());
}

std::vector<std::string> WithOpened(std::vector<std::string> list, const std::vector<std::string>& opened) {
    std::vector<std::string> result;
    // Opened files go in first, so their older places are dropped as repeats: {a, b} with {b, c}
    // opened gives {b, c, a}.
    for (const std::string& path : opened)
        PutOnce(result, path);
    for (const std::string& path : list)
        PutOnce(result, path);
    // Cuts the oldest from the end; an unconditional resize would pad a short list with empty
    // strings.
    if (result.size() > kMostRecentFiles)
        result.resize(kMostRecentFiles);
    return result;
}

std::vector<std::string> RecentFolders(const std::vector<std::string>& list) {
    std::vector<std::string> folders;
    for (const std::string& path : list)
        PutOnce(folders, FolderOfPath(path));
    return folders;
}

std::string ReadLastFolder(const SettingsStore& store) {
    return store.Get(kSection, "LastFolder", "");
}

void WriteLastFolder(SettingsStore& store, const std::string& folder) {
    store.Set(kSection, "LastFolder", folder);
}

FileFilter RememberedFolders::Where(FileFilter filter) const {
    // A folder the caller has set wins over the stored one.
    if (filter.folder.empty())
        filter.folder = ReadLastFolder(m_store);
    if (filter.recentFolders.empty())
        filter.recentFolders = RecentFolders(ReadRecentFiles(m_store));
    return filter;
}

void RememberedFolders::Chosen(const std::string& path) {
    // A path without a folder part leaves the stored folder alone.
    if (const std::string folder = FolderOfPath(path); !folder.empty())
        WriteLastFolder(m_store, folder);
}

std::optional<std::string> RememberedFolders::OpenOne(const FileFilter& filter) {
    std::optional<std::string> chosen = m_dialogs.OpenOne(Where(filter));
    if (chosen)
        Chosen(*chosen);
    return chosen;
}

std::vector<std::string> RememberedFolders::OpenMany(const FileFilter& filter) {
    std::vector<std::string> chosen = m_dialogs.OpenMany(Where(filter));
    // The first path decides the folder; a cancelled dialog stores nothing.
    if (!chosen.empty())
        Chosen(chosen.front());
    return chosen;
}

} // namespace quorvel
