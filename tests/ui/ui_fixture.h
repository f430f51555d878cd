// The main window under test: a settings file in a temporary folder, a recording message box,
// a scripted open-file dialog, and small SMF files written for each case.
#pragma once

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QRadioButton>
#include <QTest>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "platform/qt_settings_store.h"
#include "tests/support/test_support.h"
#include "ui/main_window.h"

namespace quorvel {

inline void PrintTo(const Message& message, std::ostream* out) {
    *out << "{\"" << message.text << "\", \"" << message.title << "\", icon "
         << static_cast<int>(message.icon) << "}";
}

inline void PrintTo(const Question& question, std::ostream* out) {
    PrintTo(question.message, out);
    for (const std::string& button : question.buttons)
        *out << " [" << button << "]";
    *out << " default " << question.defaultButton << ", escape " << question.escapeButton;
}

} // namespace quorvel

namespace quorvel::test {

// How long a test waits for what the window system does (a window shown, made active, closed)
// before it calls it a failure. Long: under Wine on a loaded machine a window takes seconds; a
// test returns the moment the outcome is there.
inline constexpr int kWindowSystemMilliseconds = 60000;

// Messages as a list, to compare with what was shown.
inline std::vector<Message> Messages(std::initializer_list<Message> messages) {
    return messages;
}

// The window's jobs, held where a test wants to act while the work waits: at the first
// progress the work tells with some done, or when the work has returned (past its last look at
// its stop). While the work waits, whileHeld runs on the window's thread inside the window's
// own loop, with the status bar up; the work goes on once it has returned. Jobs the window
// would run here pass straight through. Nothing waits on a clock.
class HeldJobs final : public JobRunner {
public:
    enum class At { FirstProgress, End };

    HeldJobs(MainWindow& window, At at, std::function<void()> whileHeld)
        : m_window(window), m_at(at), m_whileHeld(std::move(whileHeld)) {}

    JobEnd Run(const JobPlan& plan, const BusyWork& work) override;

    // How often the work was held, and the progress it had told when it was.
    int Held() const { return m_held; }
    std::uint64_t HeldDone() const { return m_heldDone; }
    std::uint64_t HeldTotal() const { return m_heldTotal; }

private:
    // On the work's thread: hands whileHeld to the window's thread and waits until it has run.
    void Hold();

    MainWindow& m_window;
    At m_at;
    std::function<void()> m_whileHeld;
    int m_held = 0;
    std::uint64_t m_heldDone = 0;
    std::uint64_t m_heldTotal = 0;
};

// A window test: builds frmProj on the seams and keeps the current folder as it found it.
class WindowTest : public ::testing::Test {
protected:
    WindowTest();
    ~WindowTest() override;

    // A new window on the same settings file, as a restart of the program gives.
    void Restart();
    // The window, and every one a restart makes, opens its Preview windows with make.
    void UsePreviews(PreviewMaker make);

    // Writes a model into the temporary folder (or a sub-folder of it) and gives its path.
    std::string Model(const std::string& name, const std::vector<PartShape>& parts);

    template <typename T> T* Find(const QString& name) const {
        T* widget = window->findChild<T*>(name);
        EXPECT_NE(widget, nullptr) << name.toStdString();
        return widget;
    }
    QAction* Action(const QString& name) const { return Find<QAction>(name); }
    QLabel* Label(const QString& name) const { return Find<QLabel>(name); }
    QComboBox* Combo(const QString& name) const { return Find<QComboBox>(name); }
    QLineEdit* Text(const QString& name) const { return Find<QLineEdit>(name); }
    QListWidget* List(const QString& name) const { return Find<QListWidget>(name); }
    QRadioButton* Option(const QString& name) const { return Find<QRadioButton>(name); }
    QWidget* Panel(int mode) const { return Find<QWidget>(QStringLiteral("Frame_%1").arg(mode)); }

    // A mouse click on a button, as the user gives it.
    void Click(const QString& name) const;
    // A menu item or toolbar button chosen.
    void Trigger(const QString& name) const;
    // The user picks entry index of a combo box's list.
    void Pick(const QString& name, int index) const;
    // The user replaces the text of a text box.
    void Type(const QString& name, const QString& text) const;
    // Files dropped from a file manager at the middle of widget.
    void Drop(QWidget* widget, const std::vector<std::string>& paths) const;
    // Whether a drag of these files over widget would be taken.
    bool TakesDrag(QWidget* widget, const std::vector<std::string>& paths) const;

    // The rows a list box shows.
    std::vector<std::string> Rows(const QString& name) const;
    // The messages shown so far, taken out of the record.
    std::vector<Message> TakeMessages();

    // Open a model in a single-file panel by its "..." button.
    void OpenIn(const QString& button, const std::string& path);
    // Add files to a list panel by its Add button.
    void AddTo(const QString& button, const std::vector<std::string>& paths);

    TempDir dir;
    std::string iniPath;
    std::unique_ptr<QtSettingsStore> store;
    RecordingPrompter prompter;
    ScriptedFileChooser chooser;
    std::unique_ptr<MainWindow> window;

private:
    std::filesystem::path m_startFolder;
    PreviewMaker m_previews;
};

} // namespace quorvel::test
