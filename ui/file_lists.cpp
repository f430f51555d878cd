/*
 * Keeps an ordered list of paths in which none appears twice, and changes it by row number. Rows
 * are checked with Holds before they are used as an index, and a refused change leaves the list as
 * it was.
 */
#include "ui/file_lists.h"

#include <algorithm>
#include <utility>

#include "ui/path_names.h"

namespace quorvel {

int FileList::Add(const std::vector<std::string>& paths) {
    int added = 0;
    for (const std::string& path : paths) {
        // Compares the exact text, also against paths added earlier in this call; two spellings of
        // one file are both kept.
        if (std::find(m_paths.begin(), m_paths.end(), path) != m_paths.end())
            continue;
        m_paths.push_back(path);
        ++added;
    }
    return added;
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
    // With rows a, b, c, moving row 0 down gives b, a, c and returns 1; the last row stays and
    // gives kNoRow.
    if (!Holds(row) || row == size() - 1)
        return kNoRow;
    const auto at = static_cast<std::size_t>(row);
    std::swap(m_paths[at], m_paths[at + 1]);
    return row + 1;
}

// In the order of m_paths, so a row number means the same path in both.
std::vector<std::string> FileList::Rows() const {
    std::vector<std::string> rows;
    rows.reserve(m_paths.size());
    for (const std::string& path : m_paths)
        rows.push_back(FileNameFromPath(path));
    return rows;
}

} // namespace quorvel
