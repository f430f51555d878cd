// The "SMF Funky File Fixer" window: choose a file, convert its line ends in place.
#pragma once

#include <QDialog>
#include <cstdint>
#include <memory>
#include <string>

#include "platform/job_runner.h"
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

    // The conversion goes to jobs instead of the window's own runner, as a test holds it.
    void UseJobs(JobRunner& jobs) { m_jobs = &jobs; }

    // Whether a conversion is under way. The window cannot go then: a close asked for waits
    // until the file is whole again and the outcome told.
    bool Converting() const { return m_converting; }

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void Open();
    void Save();
    void ShowProgress(std::uint64_t done, std::uint64_t total);
    void ShowTitle(const QString& title);

    FileChooser& m_chooser;
    Prompter& m_prompter;
    std::string m_fixPath; // full path of the file chosen with Open; empty until then
    bool m_converting = false;
    bool m_closeWhenDone = false;
    TwipsScale m_twips;
    std::unique_ptr<JobRunner> m_ownJobs;
    JobRunner* m_jobs = nullptr;

    QLabel* m_fileName = nullptr;
    QPushButton* m_open = nullptr;
    QPushButton* m_save = nullptr;
    QPushButton* m_cancel = nullptr;
    QProgressBar* m_progress = nullptr;
};

} // namespace quorvel
