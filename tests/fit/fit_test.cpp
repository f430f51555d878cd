// Every window fits the system font: at every size from 8 to 16 points, every text shows whole
// inside its control and no control runs into another, in every mode, toolbar style and state.
// ctest runs this at the scale factors 1, 1.5 and 2 as well (QT_SCALE_FACTOR).
#include <QGuiApplication>
#include <QDir>
#include <QPushButton>
#include <QScrollBar>
#include <QTextBrowser>
#include <QScreen>

#include "decimal/decimal_window.h"
#include "tests/decimal/fake_regional_settings.h"
#include "tests/support/desktop_look.h"
#include "tests/support/fit_check.h"
#include "tests/ui/ui_fixture.h"
#include "ui/help.h"
#include "ui/window_layout.h"
#include "viewer/preview_window.h"

namespace quorvel::test {
namespace {

// Drives the program's windows into their various states at nine font sizes and checks that
// everything in them fits. The fixture puts the font size in force first and restarts the main
// window under it; each test then uses menus and buttons by object name, finds the window that
// opened among the visible top-level ones, and hands it to ExpectFits. A trace with the size and
// the screen's scale goes with the checks, such as "8.000000 pt at scale 1.500000", since the same
// test runs many times over.
std::string Setting(double points) {
    const QScreen* screen = QGuiApplication::primaryScreen();
    return std::to_string(points) + " pt at scale " +
           std::to_string(screen ? screen->devicePixelRatio() : 1.0);
}

// Compares the exact class name from the meta-object, namespace included, so a subclass with its
// own Q_OBJECT does not match. Hidden windows are passed over, and null comes back when none is
// showing.
QWidget* OpenTopLevel(const char* className) {
    for (QWidget* widget : QApplication::topLevelWidgets())
        if (widget->isVisible() &&
            QLatin1String(widget->metaObject()->className()) == QLatin1String(className))
            return widget;
    return nullptr;
}

class FitTest : public WindowTest, public ::testing::WithParamInterface<double> {
protected:
    // The look is made in the initializer list, so it is in place before the body runs. Restart
    // comes last because it has to find both the font size and the preview factory already set.
    FitTest() : m_look(Look{GetParam()}) {
        UsePreviews(MakePreviewWindow);
        Restart();
    }

    void ExpectWindowFits(const char* state) {
        SCOPED_TRACE(std::string(state) + " at " + Setting(GetParam()));
        // Lets pending layout and resize events run first; otherwise the check could measure the
        // geometry from before the last click.
        QApplication::processEvents();
        ExpectFits(window.get());
    }

private:
    // Held as a member so that the look lasts for the whole test, not just for the constructor.
    DesktopLook m_look;
};

TEST_P(FitTest, MainWindowInEveryToolbarStyleAndMode) {
    for (int style = 0; style < kToolbarStyles; ++style) {
        Trigger(QStringLiteral("menuToolbar_%1").arg(style));
        // The mode carries over from one style to the next, so each new style is first applied in
        // the last mode, and the inner loop then goes back to mode 0.
        for (int mode = 0; mode < kModes; ++mode) {
            Trigger(QStringLiteral("menuMode_%1").arg(mode));
            ExpectWindowFits(("style " + std::to_string(style) + ", mode " + std::to_string(mode)).c_str());
        }
    }
}

// One window goes through all these steps without a restart and is measured after each, so the
// state named in the trace tells which step broke the fit.
TEST_P(FitTest, MainWindowHoldingFiles) {
    OpenIn(QStringLiteral("cmdFormat_0"), Model("A model with a name much longer than its label.smf",
                                                {{"a", 400, 200, 5}, {"b", 20, 1, 6}}));
    ExpectWindowFits("Format with a file");

    Trigger(QStringLiteral("menuMode_1"));
    OpenIn(QStringLiteral("cmdRip_0"), Model("walk.smf", {{"Body", 3, 24, 1}}));
    ExpectWindowFits("Ani-rip with its frame list");
    Pick(QStringLiteral("ComboRip"), 6);
    ExpectWindowFits("Ani-rip with a frame picked");
    Click(QStringLiteral("optRip_1"));
    ExpectWindowFits("Ani-rip, all frames");

    Trigger(QStringLiteral("menuMode_3"));
    OpenIn(QStringLiteral("cmdStrip_0"), Model("crate.smf", {{"Body"}, {"Arm L"}, {"Arm R"}}));
    ExpectWindowFits("Part-strip with its part list");
    Click(QStringLiteral("optStrip_1"));
    ExpectWindowFits("Part-strip, all parts");

    Trigger(QStringLiteral("menuMode_4"));
    AddTo(QStringLiteral("cmdMerge_0"),
          {Model("lid.smf", {{"Lid"}}),
           Model("a handle with a name far too long for the list.smf", {{"Handle"}})});
    ExpectWindowFits("Part-mate with a long file name");

    Trigger(QStringLiteral("menuMode_2"));
    std::vector<std::string> frames;
    // Counting from 100 keeps the numbers at three digits, 101 to 114, so the fourteen names are
    // alike in length.
    for (int i = 1; i <= 14; ++i)
        frames.push_back(Model("walk with a long name " + std::to_string(100 + i) + ".smf", {{"Body"}}));
    AddTo(QStringLiteral("cmdAni_0"), frames);
    ExpectWindowFits("Ani-mate with more files than rows");
    TakeMessages();
}

TEST_P(FitTest, PreferencesWithAndWithoutTheBumpChoice) {
    Trigger(QStringLiteral("menuPrefs"));
    QWidget* prefs = OpenTopLevel("quorvel::PrefsDialog");
    // Stops here on null, because the click below goes through this pointer.
    ASSERT_NE(prefs, nullptr);
    SCOPED_TRACE(Setting(GetParam()));
    ExpectFits(prefs);
    QTest::mouseClick(prefs->findChild<QRadioButton*>(QStringLiteral("optVersion_5")), Qt::LeftButton);
    ExpectFits(prefs);
}

TEST_P(FitTest, ModelDetailsWithAModelAndWithout) {
    Trigger(QStringLiteral("menuDetails"));
    SCOPED_TRACE(Setting(GetParam()));
    ExpectFits(OpenTopLevel("quorvel::ModelDetails"));
    OpenIn(QStringLiteral("cmdFormat_0"), Model("A barrel with a long name.smf",
                                                {{"Lid", 10, 1, 5}, {"A body with a long name", 20, 3, 6}}));
    // Looked up afresh instead of kept from above, so the check holds even if opening a file
    // replaced the window.
    ExpectFits(OpenTopLevel("quorvel::ModelDetails"));
}

TEST_P(FitTest, AboutBox) {
    Trigger(QStringLiteral("menuAbout"));
    SCOPED_TRACE(Setting(GetParam()));
    ExpectFits(OpenTopLevel("quorvel::AboutBox"));
}

TEST_P(FitTest, FixerBeforeAndAfterOpeningAFile) {
    Trigger(QStringLiteral("menuFix"));
    QWidget* fixer = OpenTopLevel("quorvel::FixerWindow");
    ASSERT_NE(fixer, nullptr);
    SCOPED_TRACE(Setting(GetParam()));
    ExpectFits(fixer);
    // The answer is queued before the click because mouseClick delivers press and release before
    // it returns, and the file is asked for during that time.
    chooser.answers.push_back({Model("NewRobotArm.smf", {{"Arm"}})});
    QTest::mouseClick(fixer->findChild<QPushButton*>(QStringLiteral("Command1")), Qt::LeftButton);
    ExpectFits(fixer);
}

TEST_P(FitTest, HelpWindow) {
    TempDir pages;
    WriteBytes(pages / kHelpOverviewTopic, "<html><body><h1>Quorvel</h1></body></html>");
    ASSERT_TRUE(ShowHelpContents(window.get(), QString::fromStdString(pages.path().string())));
    SCOPED_TRACE(Setting(GetParam()));
    QWidget* help = nullptr;
    for (QWidget* widget : QApplication::topLevelWidgets())
        if (widget->objectName() == QLatin1String("helpWindow") && widget->isVisible())
            help = widget;
    ExpectFits(help);
    // Removed while the page folder is still there, since `pages` goes out of scope when the test
    // ends.
    delete help;
}

// The program's own pages, each at every font: the window lies on the screen and no page
// scrolls sideways.
TEST_P(FitTest, HelpPagesNeedNoSidewaysScrolling) {
    const QString folder = QStringLiteral(QUORVEL_HELP_BUILT);
    const QStringList pages = QDir(folder).entryList({QStringLiteral("*.html")}, QDir::Files, QDir::Name);
    // With no pages the loop below would pass without having checked one.
    ASSERT_FALSE(pages.isEmpty()) << folder.toStdString();
    for (const QString& page : pages) {
        SCOPED_TRACE(page.toStdString() + " at " + Setting(GetParam()));
        // A failed ASSERT ends the whole test, so later pages go unvisited; the EXPECT checks
        // below let the loop carry on to the next page.
        ASSERT_TRUE(ShowHelpTopic(window.get(), folder, page));
        QWidget* help = nullptr;
        for (QWidget* widget : QApplication::topLevelWidgets())
            if (widget->objectName() == QLatin1String("helpWindow") && widget->isVisible())
                help = widget;
        ASSERT_NE(help, nullptr);
        auto* browser = help->findChild<QTextBrowser*>(QStringLiteral("helpBrowser"));
        ASSERT_NE(browser, nullptr);
        // A long page is laid out piece by piece after it is shown, and the scroll bars follow
        // each piece: the whole layout first, then the bars as they settle on it.
        static_cast<void>(browser->document()->size());
        QApplication::processEvents();
        const QRect free = help->screen()->availableGeometry();
        // geometry() leaves out the window frame, so it is the area inside the frame that must lie
        // within the screen's free space.
        EXPECT_TRUE(free.contains(help->geometry())) << "the window at " << help->x() << "," << help->y() << " "
                                                     << help->width() << "x" << help->height();
        // A page's widest word in its fixed font needs some 500 pixels: a screen narrower than
        // any desktop's (the offscreen one at scale 2 is 400 wide) may scroll.
        if (free.width() >= 500) {
            EXPECT_FALSE(browser->horizontalScrollBar()->isVisible())
                << "the page is " << browser->document()->idealWidth() << " wide in " << browser->viewport()->width();
        }
    }
}

// Offscreen, without OpenGL, the window holds its controls and the text that says so.
TEST_P(FitTest, PreviewWindow) {
    Trigger(QStringLiteral("menuPreview"));
    QWidget* preview = OpenTopLevel("quorvel::PreviewWindow");
    ASSERT_NE(preview, nullptr);
    SCOPED_TRACE(Setting(GetParam()));
    ExpectFits(preview);
}

TEST_P(FitTest, Dottrin) {
    MemorySettingsStore settings;
    FakeRegionalSettings regional{","};
    // Declared after the settings and the regional fake, so it is destroyed before them.
    DecimalWindow form(settings, regional, prompter);
    form.show();
    SCOPED_TRACE(Setting(GetParam()));
    ExpectFits(&form);
}

INSTANTIATE_TEST_SUITE_P(SystemFonts, FitTest,
                         ::testing::Values(8.0, 9.0, 10.0, 11.0, 12.0, 13.0, 14.0, 15.0, 16.0),
                         [](const ::testing::TestParamInfo<double>& each) {
                             // Test names may not hold a dot, so 8.0 becomes "8pt". The cast drops
                             // the fraction, so adding 8.5 would give a second "8pt", and names
                             // must be unique.
                             return std::to_string(static_cast<int>(each.param)) + "pt";
                         });

} // namespace
} // namespace quorvel::test
