/*
 * Runs Qt's file dialogs for opening and saving, and hands the chosen paths back as UTF-8 with the
 * platform's separators. To open, the owner window is noted first, then the dialog is built, run
 * and destroyed, then the process's current folder moves to that of the first chosen file, and
 * last the owner gets the focus back. That current folder is shared state: the next dialog starts
 * there when its filter names no folder that exists. A cancelled dialog gives nothing and skips
 * the move.
 */
#include "platform/qt_file_chooser.h"

#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QRegularExpression>
#include <QUrl>

namespace quorvel {

namespace {

QString FilterText(const FileFilter& filter) {
    return QString::fromStdString(filter.filter) + QStringLiteral(";;") + QFileDialog::tr("All Files (*)");
}

std::string LocalPath(const QString& path) {
    return QDir::toNativeSeparators(path).toStdString();
}

} // namespace

void MoveCurrentFolderTo(const QString& path) {
    QDir::setCurrent(QFileInfo(path).absolutePath());
}

// The dialog belongs to the window that asked for it (the fixer, say, not the main window),
// which gets the focus back when the dialog closes, whatever the window manager does.
class ReturnFocus {
public:
    // Must run before the dialog is shown, while the asking window is still the active one. If
    // that window is destroyed meanwhile, the QPointer turns null and the destructor does nothing.
    explicit ReturnFocus(QWidget* fallback)
        : m_owner(QApplication::activeWindow() != nullptr ? QApplication::activeWindow() : fallback) {}
    ~ReturnFocus() {
        if (m_owner != nullptr) {
            m_owner->raise();
            m_owner->activateWindow();
        }
    }
    ReturnFocus(const ReturnFocus&) = delete;
    ReturnFocus& operator=(const ReturnFocus&) = delete;
    QWidget* Owner() const { return m_owner; }

private:
    QPointer<QWidget> m_owner;
};

std::unique_ptr<QFileDialog> MakeOpenDialog(QWidget* parent, const FileFilter& filter, QFileDialog::FileMode mode) {
    auto dialog = std::make_unique<QFileDialog>(parent, QString::fromStdString(filter.title));
    dialog->setAcceptMode(QFileDialog::AcceptOpen);
    dialog->setFileMode(mode);
    dialog->setNameFilters(FilterText(filter).split(QStringLiteral(";;")));
    const QString folder = QString::fromStdString(filter.folder);
    dialog->setDirectory(!folder.isEmpty() && QFileInfo(folder).isDir() ? folder : QDir::currentPath());
    // A folder that has gone since would only lead to an error.
    QList<QUrl> places{QUrl(QStringLiteral("file:")), QUrl::fromLocalFile(QDir::homePath())};
    QStringList recent;
    for (const std::string& path : filter.recentFolders) {
        const QString recentFolder = QString::fromStdString(path);
        if (!QFileInfo(recentFolder).isDir())
            continue;
        // With Qt's slashes the URLs compare equal, so a folder listed twice, or the home folder,
        // gets one place in the sidebar. The history takes it regardless.
        const QUrl place = QUrl::fromLocalFile(QDir::fromNativeSeparators(recentFolder));
        if (!places.contains(place))
            places.push_back(place);
        recent.push_back(recentFolder);
    }
    dialog->setSidebarUrls(places);
    // The "Look in" list offers them too.
    dialog->setHistory(recent);
    return dialog;
}

namespace {

QStringList ChosenFiles(QWidget* parent, const FileFilter& filter, QFileDialog::FileMode mode) {
    // The dialog is destroyed on return, so it is gone before the caller's ReturnFocus raises the
    // owner.
    const std::unique_ptr<QFileDialog> dialog = MakeOpenDialog(parent, filter, mode);
    if (dialog->exec() != QDialog::Accepted)
        return {};
    return dialog->selectedFiles();
}

} // namespace

std::optional<std::string> QtFileChooser::OpenOne(const FileFilter& filter) {
    const ReturnFocus focus(m_parent);
    const QStringList paths = ChosenFiles(focus.Owner(), filter, QFileDialog::ExistingFile);
    if (paths.isEmpty())
        return std::nullopt;
    MoveCurrentFolderTo(paths.front());
    return LocalPath(paths.front());
}

std::vector<std::string> QtFileChooser::OpenMany(const FileFilter& filter) {
    const ReturnFocus focus(m_parent);
    const QStringList paths = ChosenFiles(focus.Owner(), filter, QFileDialog::ExistingFiles);
    std::vector<std::string> chosen;
    for (const QString& path : paths)
        chosen.push_back(LocalPath(path));
    if (!paths.isEmpty())
        MoveCurrentFolderTo(paths.front());
    return chosen;
}

std::optional<std::string> QtFileChooser::SaveOne(const FileFilter& filter, const std::string& name) {
    QString chosenFilter;
    QString path = QFileDialog::getSaveFileName(m_parent, QString::fromStdString(filter.title),
                                                QDir::current().filePath(QString::fromStdString(name)),
                                                QString::fromStdString(filter.filter), &chosenFilter);
    if (path.isEmpty())
        return std::nullopt;
    // "glTF binary (*.glb)": a name typed bare gets ".glb".
    const qsizetype star = chosenFilter.indexOf(QStringLiteral("*."));
    // For "glTF binary (*.glb)" star is 13 and the bracket ends the pattern at 18, so the 4
    // characters from 14 on, ".glb", are appended. Of several patterns the first counts, as a
    // space ends it too. "All Files (*)" has no "*." and leaves the name bare.
    if (QFileInfo(path).suffix().isEmpty() && star >= 0) {
        const qsizetype end = chosenFilter.indexOf(QRegularExpression(QStringLiteral("[ )]")), star);
        path += chosenFilter.mid(star + 1, end < 0 ? -1 : end - star - 1);
    }
    return LocalPath(path);
}

} // namespace quorvel
