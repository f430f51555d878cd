// The "SMF Funky File Fixer" window: choose a file, convert its line ends in place.
#pragma once

#include <QDialog>
#include <QElapsedTimer>

#include <cstddef>
#include <string>

#include "platform/twips.h"

class QLabel;
class QProgressBar;
class QPushButton;

namespace quorvel {

class FileChooser;
class Prompter;

// A modeless tool window that deletes itself when closed, so each opening starts from an
// empty label, an empty progress bar and no chosen file.
class FixerWindow : public QDialog {
    Q_OBJECT
public:
    FixerWindow(FileChooser& chooser, Prompter& prompter, QWidget* parent = nullptr);

    // How the window turns its twips into pixels, at the system font it was made with.
    const TwipsScale& Twips() const { return m_twips; }

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void Open();
    void Save();
    void ShowProgress(std::size_t done, std::size_t total);
    void ShowTitle(const QString& title);

    FileChooser& m_chooser;
    Prompter& m_prompter;
    std::string m_fixPath; // full path of the file chosen with Open; empty until then
    bool m_converting = false;
    TwipsScale m_twips;
    QElapsedTimer m_sinceRepaint;

    QLabel* m_fileName = nullptr;
    QPushButton* m_open = nullptr;
    QPushButton* m_save = nullptr;
    QPushButton* m_cancel = nullptr;
    QProgressBar* m_progress = nullptr;
};

} // namespace quorvel
