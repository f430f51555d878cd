// The open-file dialog seam on QFileDialog.
#pragma once

#include <QFileDialog>
#include <QPointer>
#include <QWidget>
#include <memory>

#include "platform/file_chooser.h"

namespace quorvel {

class QtFileChooser final : public FileChooser {
public:
    explicit QtFileChooser(QWidget* parent) : m_parent(parent) {}
    std::optional<std::string> OpenOne(const FileFilter& filter) override;
    std::vector<std::string> OpenMany(const FileFilter& filter) override;
    std::optional<std::string> SaveOne(const FileFilter& filter, const std::string& name) override;

private:
    QPointer<QWidget> m_parent;
};

// The open-file dialog that OpenOne (ExistingFile) and OpenMany (ExistingFiles) show: in
// filter.folder when it is there (else the current folder), with the folders of
// filter.recentFolders that are there in its sidebar after the computer and the home folder.
std::unique_ptr<QFileDialog> MakeOpenDialog(QWidget* parent, const FileFilter& filter, QFileDialog::FileMode mode);

// Makes the folder of path the process's current folder, as every open-file dialog does.
void MoveCurrentFolderTo(const QString& path);

} // namespace quorvel
