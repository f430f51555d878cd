// Pictures of the main window for a reviewer: every mode under every toolbar style, the
// Preferences dialog and the panels holding files, at the system fonts 9, 11 and 14 points and
// with a dark palette. Written to QUORVEL_SCREENSHOT_DIR.
#include <QDir>
#include <QPixmap>
#include <QProgressBar>
#include <QPushButton>

#include "tests/support/desktop_look.h"
#include "tests/support/one_shot.h"
#include "tests/ui/ui_fixture.h"
#include "ui/prefs_dialog.h"
#include "ui/window_layout.h"

namespace quorvel::test {
namespace {

// Takes pictures of live widgets, once for each look the suite is given. A test brings the window
// to a state through its menus, buttons and boxes, then hands a widget to Save, which writes one
// PNG named after the state and the look. The pictures are not compared with anything here; the
// checks cover that widgets were found and files written.
class ScreenshotTest : public WindowTest, public ::testing::WithParamInterface<Look> {
protected:
    // The base class is constructed before m_look, so its window was made without the look;
    // Restart makes it again under the look.
    ScreenshotTest() : m_look(GetParam()) { Restart(); }

    void Save(QWidget* widget, const QString& name) const {
        QDir().mkpath(QStringLiteral(QUORVEL_SCREENSHOT_DIR));
        // Layout and paint events still waiting are handled first, or the picture could show the
        // state before the last click.
        QApplication::processEvents();
        // The look ends the name, so one state under several looks gets a file for each and none
        // overwrites another.
        const QString path = QStringLiteral(QUORVEL_SCREENSHOT_DIR "/%1_%2.png")
                                 .arg(name, QString::fromStdString(GetParam().Name()));
        // grab renders the widget itself, so windows lying over it do not show.
        EXPECT_TRUE(widget->grab().save(path)) << path.toStdString();
    }
    // Qt's list of top-level widgets holds hidden ones too, so visibility is asked as well. The
    // result is null when no such dialog is open, which the caller has to check.
    PrefsDialog* Prefs() const {
        for (QWidget* widget : QApplication::topLevelWidgets())
            if (auto* prefs = qobject_cast<PrefsDialog*>(widget); prefs != nullptr && prefs->isVisible())
                return prefs;
        return nullptr;
    }

private:
    DesktopLook m_look;
};

TEST_P(ScreenshotTest, EveryModeUnderEveryToolbarStyle) {
    for (int style = 0; style < kToolbarStyles; ++style) {
        Trigger(QStringLiteral("menuToolbar_%1").arg(style));
        for (int mode = 0; mode < kModes; ++mode) {
            Trigger(QStringLiteral("menuMode_%1").arg(mode));
            Save(window.get(), QStringLiteral("main_style%1_mode%2").arg(style).arg(mode));
        }
    }
}

TEST_P(ScreenshotTest, PanelsHoldingFiles) {
    OpenIn(QStringLiteral("cmdFormat_0"),
           Model("My Barrel with a name longer than its label.smf", {{"a", 400, 200, 5}, {"b", 20, 1, 6}}));
    Save(window.get(), QStringLiteral("filled_format"));

    Trigger(QStringLiteral("menuMode_1"));
    OpenIn(QStringLiteral("cmdRip_0"), Model("walk.smf", {{"Body", 3, 24, 1}}));
    // The same panel is pictured twice: before a pick, and after entry 6, which is frame 7.
    Save(window.get(), QStringLiteral("filled_rip_list"));
    Pick(QStringLiteral("ComboRip"), 6);
    Save(window.get(), QStringLiteral("filled_rip_selected"));

    Trigger(QStringLiteral("menuMode_3"));
    OpenIn(QStringLiteral("cmdStrip_0"), Model("crate.smf", {{"Body"}, {"Arm L"}, {"Arm R"}}));
    Click(QStringLiteral("optStrip_1"));
    Save(window.get(), QStringLiteral("filled_strip_all"));

    Trigger(QStringLiteral("menuMode_4"));
    AddTo(QStringLiteral("cmdMerge_0"),
          {Model("lid.smf", {{"Lid"}}), Model("box.smf", {{"Box"}}),
           Model("handle with a long name that the list shortens.smf", {{"Handle"}})});
    Type(QStringLiteral("txtMerge"), QStringLiteral("Crate"));
    Save(window.get(), QStringLiteral("filled_partmate"));

    Trigger(QStringLiteral("menuMode_2"));
    std::vector<std::string> frames;
    // The leading zero keeps the names in number order when sorted: walk02 before walk10.
    for (int i = 1; i <= 24; ++i)
        frames.push_back(
            Model("walk" + std::string(i < 10 ? "0" : "") + std::to_string(i) + ".smf", {{"Body"}}));
    AddTo(QStringLiteral("cmdAni_0"), frames);
    List(QStringLiteral("ListAni"))->setCurrentRow(2);
    Save(window.get(), QStringLiteral("filled_animate"));
    // Taken but not compared: the pictures are the result here.
    TakeMessages();
}

// The keyboard's focus frame on an option and on a button, as Tab leaves it.
TEST_P(ScreenshotTest, KeyboardFocus) {
    Trigger(QStringLiteral("menuMode_1"));
    OpenIn(QStringLiteral("cmdRip_0"), Model("walk.smf", {{"Body", 3, 24, 1}}));
    Pick(QStringLiteral("ComboRip"), 6);
    // A widget has the keyboard focus only while its window is the active one.
    window->activateWindow();
    Option(QStringLiteral("optRip_0"))->setFocus();
    // A style may draw the focus frame only after a move by keyboard, which Qt notes on the
    // window; setFocus from code does not leave that mark. Set once, it serves the button's
    // picture too.
    window->setAttribute(Qt::WA_KeyboardFocusChange);
    Save(window.get(), QStringLiteral("focus_option"));
    Find<QWidget>(QStringLiteral("cmdRip_1"))->setFocus();
    Save(window.get(), QStringLiteral("focus_button"));
}

TEST_P(ScreenshotTest, ModelDetails) {
    OpenIn(QStringLiteral("cmdFormat_0"), Model("barrel.smf", {{"Lid", 10, 1, 5}, {"Barrel body", 20, 3, 6}}));
    Trigger(QStringLiteral("menuDetails"));
    for (QWidget* widget : QApplication::topLevelWidgets())
        if (widget->objectName() == QLatin1String("ModelDetails") && widget->isVisible())
            Save(widget, QStringLiteral("model_details"));
}

TEST_P(ScreenshotTest, PreferencesDialog) {
    Trigger(QStringLiteral("menuPrefs"));
    PrefsDialog* prefs = Prefs();
    ASSERT_NE(prefs, nullptr);
    Save(prefs, QStringLiteral("prefs_v4"));
    QTest::mouseClick(prefs->findChild<QRadioButton*>(QStringLiteral("optVersion_5")), Qt::LeftButton);
    Save(prefs, QStringLiteral("prefs_v4a"));
}

TEST_P(ScreenshotTest, BackgroundWorkInTheStatusBar) {
    OpenIn(QStringLiteral("cmdFormat_0"), Model("My Barrel.smf", {{"a", 400, 200, 5}}));
    // Work that stands at 40 % until it is cancelled, pictured on its way once the bar shows it.
    bool stopped = false;
    window->RunBusy("Reading...", [&](std::stop_token stop, const ProgressTeller& tell) {
        // The work tells 4 of 10 and then blocks until it is stopped, so the bar cannot move on
        // while it is pictured.
        tell(4, 10);
        // Queued, so that the window's own thread takes the picture from its event loop; widgets
        // may not be touched from another thread.
        QMetaObject::invokeMethod(
            window.get(),
            [&] {
                auto* bar = window->findChild<QProgressBar*>(QStringLiteral("progressBusy"));
                ASSERT_NE(bar, nullptr);
                // The bar counts in thousandths: 4 of 10 is 400. The wait goes on handling events,
                // without which the bar would not move, and gives up after 10 seconds.
                EXPECT_TRUE(QTest::qWaitFor([bar] { return bar->value() == 400; }, 10000));
                Save(window.get(), QStringLiteral("busy"));
                // The click requests the stop that WaitForStop waits for; this lets the work end
                // and RunBusy return.
                Find<QPushButton>(QStringLiteral("cmdCancel"))->click();
            },
            Qt::QueuedConnection);
        OneShot().WaitForStop(stop);
        stopped = stop.stop_requested();
    });
    EXPECT_TRUE(stopped);
}

// Three font sizes in the default palette and one in the dark. Each run is named by the same
// Name() that ends its file names.
INSTANTIATE_TEST_SUITE_P(Looks, ScreenshotTest,
                         ::testing::Values(Look{9}, Look{11}, Look{14}, Look{11, Palette::Dark}),
                         [](const ::testing::TestParamInfo<Look>& each) { return each.param.Name(); });

} // namespace
} // namespace quorvel::test
