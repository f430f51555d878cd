// The windows under a real window manager (openbox or xfwm4, as the test's name says) on a
// 1366x768 display: where they go, which one has the focus after a dialog, and pictures of the
// whole screen at two font sizes.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QFileDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QScreen>
#include <QTest>
#include <filesystem>

#include "io/path_names.h"
#include "platform/qt_file_chooser.h"
#include "platform/qt_prompter.h"
#include "platform/qt_settings_store.h"
#include "tests/support/desktop_look.h"
#include "tests/support/test_support.h"
#include "ui/main_window.h"
#include "viewer/preview_window.h"

namespace quorvel::test {
namespace {

// What the window manager may take to map, move and focus a window.
constexpr int kWmMilliseconds = 20000;

// Waits while the window manager acts until cond holds; a failure of the test if it never does.
#define WAIT_FOR(cond)                                                                           \
    ASSERT_TRUE(QTest::qWaitFor([&] { return static_cast<bool>(cond); }, kWmMilliseconds))      \
        << "waited in vain for " #cond

std::string WindowManager() {
    const QByteArray name = qgetenv("QUORVEL_WM");
    return name.isEmpty() ? std::string("openbox") : name.toStdString();
}

// A window's frame, once the window manager has put one around it.
bool Framed(const QWidget* window) {
    return window->isVisible() && window->frameGeometry().top() < window->geometry().top();
}

QWidget* TopLevel(const QString& name) {
    for (QWidget* widget : QApplication::topLevelWidgets())
        if (widget->objectName() == name && widget->isVisible())
            return widget;
    return nullptr;
}

// The main window with the real file dialogs, as the program makes it; the message boxes are
// recorded, except where a test shows them.
class WindowManagerTest : public ::testing::Test {
protected:
    WindowManagerTest() : store(QString::fromStdString(dir / "settings.ini")), dialogs(nullptr) {}

    void SetUp() override {
        ASSERT_EQ(QGuiApplication::platformName(), QStringLiteral("xcb"));
        const QSize screen = QGuiApplication::primaryScreen()->size();
        ASSERT_EQ(screen, QSize(1366, 768));
        window = std::make_unique<MainWindow>(store, prompter, dialogs);
        window->UsePreviews(MakePreviewWindow);
        window->show();
        window->activateWindow();
        // Also the wait for the window manager to be up: only it puts a frame round a window.
        WAIT_FOR(Framed(window.get()));
        WAIT_FOR(QApplication::activeWindow() == window.get());
    }

    void TearDown() override {
        for (QWidget* widget : QApplication::topLevelWidgets())
            if (widget != window.get())
                widget->close();
        window.reset();
        std::filesystem::current_path(m_startFolder);
    }

    void Trigger(const QString& name) const { window->findChild<QAction*>(name)->trigger(); }

    // Chooses path in the open-file dialog that the next action shows, once the window manager
    // has given it the focus.
    void ChooseNextInDialog(const std::string& path) {
        QMetaObject::invokeMethod(
            qApp,
            [this, path] {
                QFileDialog* dialog = nullptr;
                const bool shown = QTest::qWaitFor(
                    [&] { return (dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget())) != nullptr; },
                    kWmMilliseconds);
                dialogActive = shown && QTest::qWaitFor([&] { return QApplication::activeWindow() == dialog; },
                                                        kWmMilliseconds);
                if (QWidget* modal = QApplication::activeModalWidget(); modal != nullptr && modal != dialog) {
                    QMetaObject::invokeMethod(modal, "reject"); // not the file dialog: never left hanging
                    return;
                }
                if (dialog == nullptr)
                    return;
                // Typed into its name box, as a user does, and Enter.
                auto* name = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
                if (name == nullptr) {
                    QMetaObject::invokeMethod(dialog, "reject");
                    return;
                }
                name->setFocus();
                name->selectAll();
                QTest::keyClicks(name, QString::fromStdString(path));
                QTest::keyClick(name, Qt::Key_Return);
                // A name it refused leaves it open, with a box that says why: both go.
                if (QWidget* left = QApplication::activeModalWidget(); left != nullptr) {
                    refused = true;
                    QMetaObject::invokeMethod(left, "reject");
                    QMetaObject::invokeMethod(dialog, "reject");
                }
            },
            Qt::QueuedConnection);
    }

    bool dialogActive = false;
    bool refused = false;
    TempDir dir;
    QtSettingsStore store;
    RecordingPrompter prompter;
    QtFileChooser dialogs;
    std::unique_ptr<MainWindow> window;

private:
    std::filesystem::path m_startFolder = std::filesystem::current_path();
};

TEST_F(WindowManagerTest, ThePreviewOpensBesideTheMainWindowOnTheScreen) {
    Trigger(QStringLiteral("menuPreview"));
    QWidget* preview = nullptr;
    WAIT_FOR((preview = TopLevel(QStringLiteral("frmPreview"))) != nullptr && Framed(preview));
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    EXPECT_FALSE(preview->frameGeometry().intersects(window->frameGeometry()))
        << "the Preview covers the main window";
    EXPECT_TRUE(screen.contains(preview->frameGeometry()));
    EXPECT_TRUE(screen.contains(window->frameGeometry()));
}

TEST_F(WindowManagerTest, TheFixerKeepsTheFocusAfterItsFileDialogAndEnterThenSaves) {
    const std::string path = dir / "bare.smf";
    WriteBytes(path, "C3DMODEL\n1\n");
    Trigger(QStringLiteral("menuFix"));
    QWidget* fixer = nullptr;
    WAIT_FOR((fixer = TopLevel(QStringLiteral("formFix"))) != nullptr);
    WAIT_FOR(QApplication::activeWindow() == fixer);

    ChooseNextInDialog(path);
    QTest::mouseClick(fixer->findChild<QAbstractButton*>(QStringLiteral("Command1")), Qt::LeftButton);
    EXPECT_TRUE(dialogActive) << "the file dialog never had the focus";
    ASSERT_FALSE(refused);
    WAIT_FOR(QApplication::activeWindow() == fixer);
    ASSERT_NE(QApplication::focusWidget(), nullptr);
    EXPECT_EQ(QApplication::focusWidget()->objectName(), QStringLiteral("Command2"));

    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    EXPECT_EQ(prompter.shown, (std::vector<Message>{{"File Saved", "Done", MessageIcon::Information}}));
    EXPECT_EQ(ReadBytes(path), "C3DMODEL\r\n1\r\n");
    WAIT_FOR(QApplication::activeWindow() == window.get());
}

TEST_F(WindowManagerTest, APanelsFileDialogGivesTheFocusBackToTheMainWindow) {
    const std::string path = dir / "one.smf";
    WriteBytes(path, ReadBytes(DataPath("three_parts.smf")));
    ChooseNextInDialog(path);
    QTest::mouseClick(window->findChild<QAbstractButton*>(QStringLiteral("cmdFormat_0")), Qt::LeftButton);
    EXPECT_TRUE(dialogActive) << "the file dialog never had the focus";
    ASSERT_FALSE(refused);
    WAIT_FOR(QApplication::activeWindow() == window.get());
    EXPECT_EQ(window->windowTitle(), QStringLiteral("one.smf - Quorvel"));
}

TEST_F(WindowManagerTest, AMessageBoxStandsOverItsWindowAndTheFocusComesBackAfterIt) {
    QtPrompter boxes(window.get(), QStringLiteral("Quorvel"));
    QRect box;
    bool found = false;
    QMetaObject::invokeMethod(
        qApp,
        [&] {
            // Whatever is found, the box goes, so that Show returns.
            QMessageBox* shown = nullptr;
            const bool framed = QTest::qWaitFor(
                [&] {
                    shown = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
                    return shown != nullptr && shown->isVisible();
                },
                kWmMilliseconds);
            // Whether the box gets the focus is the window manager's choice (xfwm4 weighs the
            // user's last input, which synthetic events are not): where it stands is ours.
            found = framed;
            if (shown != nullptr) {
                box = shown->frameGeometry();
                shown->accept();
            }
        },
        Qt::QueuedConnection);
    boxes.Show(Message{"Nothing to Extract", "File Not Saved", MessageIcon::Exclamation});
    ASSERT_TRUE(found) << "no message box came up";
    EXPECT_TRUE(window->frameGeometry().contains(box.center())) << "the box stands elsewhere";
    EXPECT_TRUE(QGuiApplication::primaryScreen()->availableGeometry().contains(box));
    WAIT_FOR(QApplication::activeWindow() == window.get());
}

TEST_F(WindowManagerTest, ClosingTheSecondaryWindowsGivesTheFocusBack) {
    for (const char* item : {"menuPrefs", "menuAbout"}) {
        Trigger(QString::fromLatin1(item));
        QWidget* shown = nullptr;
        WAIT_FOR((shown = QApplication::activeWindow()) != nullptr && shown != window.get());
        EXPECT_TRUE(window->frameGeometry().intersects(shown->frameGeometry())) << item << " stands elsewhere";
        shown->close();
        WAIT_FOR(QApplication::activeWindow() == window.get());
    }
}

// The whole screen as a user sees it: the main window with a model, the Preview beside it and
// the fixer over them, in build/screenshots as wm_openbox_9pt.png and so on.
class WindowManagerPictures : public ::testing::TestWithParam<Look> {};

TEST_P(WindowManagerPictures, TheScreenWithTheMainWindowThePreviewAndTheFixer) {
    const DesktopLook look(GetParam());
    const std::filesystem::path start = std::filesystem::current_path();
    TempDir dir;
    QtSettingsStore store(QString::fromStdString(dir / "settings.ini"));
    RecordingPrompter prompter;
    QtFileChooser dialogs(nullptr);
    {
        MainWindow window(store, prompter, dialogs);
        window.UsePreviews(MakePreviewWindow);
        window.show();
        WAIT_FOR(Framed(&window));
        window.OpenFile(DataPath("three_parts.smf"));
        window.findChild<QAction*>(QStringLiteral("menuPreview"))->trigger();
        QWidget* preview = nullptr;
        WAIT_FOR((preview = TopLevel(QStringLiteral("frmPreview"))) != nullptr && Framed(preview));
        WAIT_FOR(!qobject_cast<PreviewSurface*>(preview)->Busy());
        // At every font the Preview stands beside the main window, both on the screen.
        const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
        EXPECT_FALSE(preview->frameGeometry().intersects(window.frameGeometry())) << "the Preview covers the main window";
        EXPECT_TRUE(screen.contains(preview->frameGeometry()));
        EXPECT_TRUE(screen.contains(window.frameGeometry()));
        window.findChild<QAction*>(QStringLiteral("menuFix"))->trigger();
        QWidget* fixer = nullptr;
        WAIT_FOR((fixer = TopLevel(QStringLiteral("formFix"))) != nullptr && Framed(fixer));
        WAIT_FOR(QApplication::activeWindow() == fixer);
        const QPixmap picture = QGuiApplication::primaryScreen()->grabWindow(0);
        std::filesystem::create_directories(QUORVEL_SCREENSHOT_DIR);
        const QString file = QStringLiteral(QUORVEL_SCREENSHOT_DIR "/wm_%1_%2.png")
                                 .arg(QString::fromStdString(WindowManager()), QString::fromStdString(GetParam().Name()));
        EXPECT_TRUE(picture.save(file)) << file.toStdString();
        fixer->close();
        preview->close();
    }
    std::filesystem::current_path(start);
}

INSTANTIATE_TEST_SUITE_P(SystemFonts, WindowManagerPictures,
                         ::testing::Values(Look{9}, Look{14}, Look{11, Palette::Dark}),
                         [](const ::testing::TestParamInfo<Look>& each) { return each.param.Name(); });

} // namespace
} // namespace quorvel::test
