#include "operations/file_lists.h"

#include <algorithm>
#include <unordered_set>
#include <utility>

#include "io/path_names.h"

namespace quorvel {

std::optional<int> FileList::Add(const std::vector<std::string>& paths) {
    // A set, so that adding thousands of files does not compare each with all the others. Two
    // spellings of one file (where letter case does not count) are one entry.
    std::unordered_set<std::string> listed;
    for (const std::string& path : m_paths)
        listed.insert(SameFileKey(path));
    std::vector<const std::string*> fresh;
    for (const std::string& path : paths) {
        if (listed.insert(SameFileKey(path)).second)
            fresh.push_back(&path);
    }
    if (m_paths.size() + fresh.size() > static_cast<std::size_t>(kMostFiles))
        return std::nullopt;
    for (const std::string* path : fresh)
        m_paths.push_back(*path);
    return static_cast<int>(fresh.size());
}

void FileList::Sort() {
    // std::string compares through char_traits<char>, which orders by unsigned byte value.
    std::sort(m_paths.begin(), m_paths.end());
}

bool FileList::Remove(int row) {
    if (!Holds(row))
        return false;
    m_paths.erase(m_paths.begin() + row);
    return true;
}

int FileList::MoveUp(int row) {
    if (!Holds(row) || row == 0)
        return kNoRow;
    const auto at = static_cast<std::size_t>(row);
    std::swap(m_paths[at], m_paths[at - 1]);
    return row - 1;
}

int FileList::MoveDown(int row) {
    if (!Holds(row) || row == size() - 1)
        return kNoRow;
    const auto at = static_cast<std::size_t>(row);
    std::swap(m_paths[at], m_paths[at + 1]);
    return row + 1;
}

std::vector<std::string> FileList::Rows() const {
    std::vector<std::string> rows;
    rows.reserve(m_paths.size());
    for (const std::string& path : m_paths)
        rows.push_back(FileNameFromPath(path));
    return rows;
}

} // namespace quorvel
