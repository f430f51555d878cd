// The open-file dialog seam. A choice moves the process's current folder to the chosen
// file's folder, where the outputs then land; a cancel changes nothing.
#pragma once

#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace quorvel {

struct FileFilter {
    FileFilter() = default;
    FileFilter(std::string dialogTitle, std::string nameFilter)
        : title(std::move(dialogTitle)), filter(std::move(nameFilter)) {}

    std::string title = "Open SMF File";
    std::string filter = "SMF Files (*.smf)"; // as a Qt name filter
    // Where an open-file dialog starts (empty, or a folder that has gone: the current folder),
    // and the folders it offers beside the usual places, newest first.
    std::string folder;
    std::vector<std::string> recentFolders;
};

class FileChooser {
public:
    virtual ~FileChooser() = default;
    // One file's full path, or nothing when the user cancelled.
    virtual std::optional<std::string> OpenOne(const FileFilter& filter) = 0;
    // Full paths of the chosen files in the dialog's order; empty when the user cancelled.
    virtual std::vector<std::string> OpenMany(const FileFilter& filter) = 0;
    // The full path of a file to write, proposed as name in the current folder; nothing when
    // the user cancelled. filter.filter may hold several filters parted by ";;": a name typed
    // without an extension gets the chosen filter's first one. The current folder stays.
    virtual std::optional<std::string> SaveOne(const FileFilter& filter, const std::string& name) = 0;
};

} // namespace quorvel
