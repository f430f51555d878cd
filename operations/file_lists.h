// The file lists of the Ani-mate and Part-mate panels (gAniFiles, gMergeFiles): full paths in
// list order. The list boxes are rebuilt from these after every change, so the routines here
// answer with the row to select afterwards rather than touching any widget.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace quorvel {

inline constexpr int kNoRow = -1;

// The most files a list holds: the joined model counts them in 16 bits.
inline constexpr int kMostFiles = 32767;
inline constexpr const char* kTooManyFiles = "Too many files in list box";

class FileList {
public:
    // Appends the paths not listed yet, in the given order; a path counts as listed when it
    // names the same file as an entry by its whole text (SameFileKey: where letter case does
    // not count, in any case). Returns how many were added, or
    // nothing, with the list as it was, when they would take it past kMostFiles.
    std::optional<int> Add(const std::vector<std::string>& paths);

    // Ascending by byte order of the full paths, so capitals come before small letters.
    void Sort();

    // Removes the entry shown in row (from 0); false for no row or a row past the end.
    bool Remove(int row);

    // Swaps the entry with the one above (below) it; answers the row the moved entry now
    // has, or kNoRow when nothing moved (no row, the first row up, the last row down).
    int MoveUp(int row);
    int MoveDown(int row);

    void Clear() { m_paths.clear(); }

    bool empty() const { return m_paths.empty(); }
    int size() const { return static_cast<int>(m_paths.size()); }
    const std::vector<std::string>& Paths() const { return m_paths; }

    // What the list box shows: each path reduced to its file name, in list order.
    std::vector<std::string> Rows() const;

private:
    bool Holds(int row) const { return row >= 0 && row < size(); }

    std::vector<std::string> m_paths;
};

} // namespace quorvel
