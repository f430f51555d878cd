// frmProj itself: startup, menus, toolbar styles, mode switches, Close, Exit, restart.
#include <QActionGroup>
#include <QMenu>
#include <QMenuBar>
#include <QPixmap>
#include <QPushButton>
#include <QStatusBar>
#include <QToolBar>
#include <QToolButton>
#include <functional>
#include <new>
#include <set>
#include <stdexcept>

#include "fixer/fixer_window.h"
#include "platform/background_work.h"
#include "preview/preview_texts.h"
#include "tests/support/one_shot.h"
#include "tests/ui/ui_fixture.h"
#include "ui/window_layout.h"
#include "viewer/preview_surface.h"

namespace quorvel::test {
namespace {

// Reads the window's state back as lists of indices. Comparing a whole list checks two things at
// once: the expected item is on, and no other is.
class MainWindowTest : public WindowTest {
protected:
    // Twips in pixels, at the window's scale.
    int Px(int twips) const { return window->Twips().Px(twips); }
    // The style heights are outer heights in twips. ClientHeight takes them to the client area
    // before they are scaled to pixels.
    int ClientHeightPx(int windowHeight) const { return Px(ClientHeight(windowHeight)); }
    QRect PanelPlace(int left, int top) const {
        return ToRect(window->Twips().Place({left, top, kPanelWidth, kPanelHeight}));
    }
    // The pattern holds %1 for the index, and the indices run from 0 to count - 1. An exclusive
    // group should give a list of exactly one.
    std::vector<int> Checked(const QString& pattern, int count) const {
        std::vector<int> checked;
        for (int i = 0; i < count; ++i)
            if (Action(pattern.arg(i))->isChecked())
                checked.push_back(i);
        return checked;
    }
    std::vector<int> CheckedStyles() const {
        return Checked(QStringLiteral("menuToolbar_%1"), kToolbarStyles);
    }
    std::vector<int> CheckedModes() const { return Checked(QStringLiteral("menuMode_%1"), kModes); }
    // Toolbar buttons count from 1 and modes from 0, so mode 3 belongs to button 4. The loop keeps
    // the button numbers as they are.
    std::vector<int> PressedButtons() const {
        std::vector<int> pressed;
        for (int i = 1; i <= kModes; ++i)
            if (Action(QStringLiteral("Toolbar_%1").arg(i))->isChecked())
                pressed.push_back(i);
        return pressed;
    }
    // isVisible is false for a panel in a hidden window too, so this gives an empty list once the
    // main window is closed.
    std::vector<int> VisiblePanels() const {
        std::vector<int> visible;
        for (int m = 0; m < kModes; ++m)
            if (Panel(m)->isVisible())
                visible.push_back(m);
        return visible;
    }
    QToolBar* Toolbar() const { return Find<QToolBar>(QStringLiteral("Toolbar")); }
    // The action is not a widget; the toolbar makes a button for it, and that button is what a
    // test can click or measure. An action that is not in the toolbar gives null.
    QWidget* ToolbarButton(int index) const {
        return Toolbar()->widgetForAction(Action(QStringLiteral("Toolbar_%1").arg(index)));
    }
    // A 48-pixel picture, drawn from the program's own images.
    static bool HasImage(const QAction* button) {
        // An icon can hand back a smaller picture than it was asked for, so the size is checked as
        // well as the presence.
        const QPixmap image = button->icon().pixmap(QSize(48, 48));
        return !image.isNull() && image.size() == QSize(48, 48);
    }
    int MenuBarHeight() const { return window->menuBar()->height(); }
    // The status line under the panel, which the window adds to its height.
    int StatusLineHeight() const { return Find<QWidget>(QStringLiteral("statusIdle"))->height(); }
    std::string Stored(const char* key) const {
        // Opens a store of its own on the ini file, to see what has been written there and not
        // what the window's store holds. "absent" marks a key that was never stored.
        return QtSettingsStore(QString::fromStdString(iniPath)).Get("DisplayOptions", key, "absent");
    }
    // The visible top-level windows of a class, other than the main window.
    int OpenWindows(const char* className) const {
        int open = 0;
        // Qt lists hidden top-level windows here too, hence the check for visibility. The class
        // name is compared with its namespace, as in "quorvel::PrefsDialog".
        for (const QWidget* widget : QApplication::topLevelWidgets())
            if (widget->isVisible() &&
                QLatin1String(widget->metaObject()->className()) == QLatin1String(className))
                ++open;
        return open;
    }
};

// Indexed by mode, so button i takes its caption from entry i - 1.
const std::vector<std::string> kModeNames{"Format", "Ani-rip", "Ani-mate", "Part-strip", "Part-mate"};

TEST_F(MainWindowTest, FirstStartShowsFormatUnderIconsAndText) {
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Quorvel"));
    EXPECT_EQ(window->OuterHeightTwips(), 5745);
    EXPECT_EQ(window->width(), Px(kClientWidth));
    // The menu bar and the status line come on top of the client height; neither is part of the
    // 5745 twips.
    EXPECT_EQ(window->height(), MenuBarHeight() + ClientHeightPx(5745) + StatusLineHeight());
    EXPECT_EQ(VisiblePanels(), std::vector<int>{0});
    EXPECT_EQ(Panel(0)->geometry(), PanelPlace(40, 1080));
    EXPECT_EQ(CheckedStyles(), std::vector<int>{2});
    EXPECT_EQ(CheckedModes(), std::vector<int>{0});
    EXPECT_EQ(PressedButtons(), std::vector<int>{1});
    EXPECT_TRUE(Toolbar()->isVisible());
    for (int i = 1; i <= kModes; ++i) {
        QAction* button = Action(QStringLiteral("Toolbar_%1").arg(i));
        EXPECT_EQ(button->text().toStdString(), kModeNames[static_cast<std::size_t>(i - 1)]);
        EXPECT_TRUE(HasImage(button)) << "button " << i;
    }
    std::vector<std::string> keys;
    for (int i = 1; i <= kModes; ++i)
        keys.push_back(Action(QStringLiteral("Toolbar_%1").arg(i))->data().toString().toStdString());
    // The keys are not the captions in short: Ani-mate has "mate", while Part-mate has "merge".
    EXPECT_EQ(keys, (std::vector<std::string>{"format", "rip", "mate", "strip", "merge"}));
}

TEST_F(MainWindowTest, WindowHasAFixedSizeAndNoMaximizeButton) {
    // Equal minimum and maximum sizes are what keeps the user from resizing the window, so any
    // code that changes its height has to move both.
    EXPECT_EQ(window->minimumSize(), window->maximumSize());
    EXPECT_FALSE(window->windowFlags().testFlag(Qt::WindowMaximizeButtonHint));
    EXPECT_TRUE(window->windowFlags().testFlag(Qt::WindowMinimizeButtonHint));
    EXPECT_FALSE(window->windowIcon().pixmap(QSize(32, 32)).isNull());
    // The toolbar stays where it is: it cannot be dragged off or hidden by a context menu.
    EXPECT_FALSE(Toolbar()->isMovable());
    // QMainWindow asks this function for its right-click menu, through which a toolbar could be
    // hidden. The caller owns what it returns, so the pointer would free a menu if one came back.
    EXPECT_EQ(std::unique_ptr<QMenu>(window->createPopupMenu()), nullptr);
}

TEST_F(MainWindowTest, HiddenPanelsRestAtTheirPlaces) {
    // Starts at 1 because mode 0 is on show at first start, in the panel place and not at its rest
    // place.
    for (int m = 1; m < kModes; ++m) {
        const TwipsPoint rest = kRestPlaces[static_cast<std::size_t>(m)];
        EXPECT_EQ(Panel(m)->geometry(), PanelPlace(rest.left, rest.top)) << "Frame_" << m;
    }
}

TEST_F(MainWindowTest, MenusCarryTheirCaptionsWithAnAccessKeyEach) {
    const std::vector<std::pair<const char*, const char*>> items{{"menuPrefs", "&Preferences"},
                                                                 {"menuFix", "&Fix"},
                                                                 {"menuClose", "&Close"},
                                                                 {"menuExit", "E&xit"},
                                                                 {"menuToolbar_0", "&Icons"},
                                                                 {"menuToolbar_1", "&Text"},
                                                                 {"menuToolbar_2", "Icons && Te&xt"},
                                                                 {"menuToolbar_3", "&No Toolbar"},
                                                                 {"menuPreview", "&Preview"},
                                                                 {"menuMode_0", "&Format"},
                                                                 {"menuMode_1", "Ani-&rip"},
                                                                 {"menuMode_2", "&Ani-mate"},
                                                                 {"menuMode_3", "Part-&strip"},
                                                                 {"menuMode_4", "&Part-mate"},
                                                                 {"menuContents", "&Contents"},
                                                                 {"menuAbout", "&About"}};
    for (const auto& [name, caption] : items)
        EXPECT_EQ(Action(QString::fromLatin1(name))->text().toStdString(), caption) << name;
    // The doubled ampersand shows as one.
    EXPECT_EQ(Action(QStringLiteral("menuToolbar_2"))->iconText(), QStringLiteral("Icons & Text"));

    std::vector<std::string> titles;
    for (const QAction* menu : window->menuBar()->actions())
        titles.push_back(menu->menu()->objectName().toStdString() + " " + menu->text().toStdString());
    // The Mode menu's object name is menuTask, not menuMode, which is the stem of its entries'
    // names.
    EXPECT_EQ(titles, (std::vector<std::string>{"menuFile &File", "menuView &View", "menuTask &Mode",
                                                "menuHelp &Help"}));

    // In the menu bar and in each menu, every caption has an access key that no other shares.
    std::vector<QList<QAction*>> rows{window->menuBar()->actions()};
    for (const QAction* menu : window->menuBar()->actions())
        rows.push_back(menu->menu()->actions());
    for (const QList<QAction*>& row : rows) {
        // A new set for each row, because keys may repeat between menus: &File in the menu bar and
        // &Format in the Mode menu both use F.
        std::set<QString> keys;
        for (const QAction* item : row) {
            if (item->isSeparator())
                continue;
            // Gives Alt plus the letter after a single ampersand. For "Icons && Te&xt" that is
            // Alt+X, as the doubled ampersand is plain text.
            const QKeySequence key = QKeySequence::mnemonic(item->text());
            EXPECT_FALSE(key.isEmpty()) << item->text().toStdString() << " has no access key";
            EXPECT_TRUE(keys.insert(key.toString()).second)
                << item->text().toStdString() << " shares its key";
        }
    }
}

TEST_F(MainWindowTest, TheViewAndModeMenusAreRadioGroups) {
    for (const char* first : {"menuToolbar_0", "menuMode_0"}) {
        const QActionGroup* group = Action(QString::fromLatin1(first))->actionGroup();
        ASSERT_NE(group, nullptr) << first;
        EXPECT_TRUE(group->isExclusive()) << first;
        // One entry leads to its whole group, and the count shows that no entry of the menu was
        // left out of it or that none from elsewhere got in.
        EXPECT_EQ(group->actions().size(),
                  QLatin1String(first) == QLatin1String("menuMode_0") ? kModes : kToolbarStyles);
    }
}

struct StyleCase {
    int before; // the style applied first, to show what style 3 leaves alone
    int style;
    // Top and height are in twips; the height is that of the window with its frame, as
    // OuterHeightTwips gives it.
    int panelTop;
    int height;
    bool toolbar;
    // What the buttons hold, not what can be seen: the flags are checked with the toolbar hidden
    // as well.
    bool captions;
    bool images;
};

class ToolbarStyleTest : public MainWindowTest, public ::testing::WithParamInterface<StyleCase> {};

TEST_P(ToolbarStyleTest, StyleSetsToolbarPanelTopAndHeight) {
    const StyleCase& c = GetParam();
    // Puts the buttons in a known state first. Without this step the cases for style 3 could not
    // show that it hides the toolbar and leaves the captions and images as they were.
    Trigger(QStringLiteral("menuToolbar_%1").arg(c.before));
    Trigger(QStringLiteral("menuToolbar_%1").arg(c.style));

    EXPECT_EQ(CheckedStyles(), std::vector<int>{c.style});
    EXPECT_EQ(window->OuterHeightTwips(), c.height);
    EXPECT_EQ(window->height(), MenuBarHeight() + ClientHeightPx(c.height) + StatusLineHeight());
    EXPECT_EQ(Panel(0)->pos(), QPoint(Px(40), Px(c.panelTop)));
    // bottom() is the last pixel row inside a rectangle, one less than top plus height, so a panel
    // that just fits ends at the client's height - 1.
    EXPECT_LE(Panel(0)->geometry().bottom(), Find<QWidget>(QStringLiteral("client"))->height() - 1)
        << "the panel is cut off";
    EXPECT_EQ(Toolbar()->isVisible(), c.toolbar);
    for (int i = 1; i <= kModes; ++i) {
        QAction* button = Action(QStringLiteral("Toolbar_%1").arg(i));
        EXPECT_EQ(!button->text().isEmpty(), c.captions) << "button " << i;
        EXPECT_EQ(HasImage(button), c.images) << "button " << i;
    }
    // Places and widths mean something for a toolbar on show, so style 3 skips these checks.
    if (c.toolbar) {
        EXPECT_LE(Toolbar()->height(), Panel(0)->y());
        for (int i = 1; i <= kModes; ++i) {
            QWidget* button = ToolbarButton(i);
            ASSERT_NE(button, nullptr);
            // A toolbar that is too narrow hides the buttons that do not fit and offers them in an
            // overflow menu.
            EXPECT_TRUE(button->isVisible()) << "button " << i << " went to the overflow menu";
            EXPECT_TRUE(Toolbar()->rect().contains(button->geometry())) << "button " << i;
            if (c.captions) {
                const QString text = Action(QStringLiteral("Toolbar_%1").arg(i))->text();
                // The caption needs four pixels to spare within the button, or it would touch the
                // edges or be cut.
                EXPECT_LE(button->fontMetrics().horizontalAdvance(text), button->width() - 4)
                    << "button " << i;
            }
        }
    }
    EXPECT_EQ(PressedButtons(), std::vector<int>{1});
    EXPECT_EQ(CheckedModes(), std::vector<int>{0});
}

// Going from captions to icons alone moves the panel up by 200 twips, 1080 to 880, and takes the
// same 200 off the height, 5745 to 5545. The last two cases reach style 3 from style 1 and from
// style 0: captions without images stay in one, images without captions in the other.
INSTANTIATE_TEST_SUITE_P(Styles, ToolbarStyleTest,
                         ::testing::Values(StyleCase{2, 0, 880, 5545, true, false, true},
                                           StyleCase{2, 1, 1080, 5745, true, true, false},
                                           StyleCase{0, 2, 1080, 5745, true, true, true},
                                           StyleCase{1, 3, 0, 4670, false, true, false},
                                           StyleCase{0, 3, 0, 4670, false, false, true}));

TEST_F(MainWindowTest, ToolbarButtonFourShowsPartStrip) {
    // A click on the button itself and not on its action, to prove that button 4 leads to mode 3
    // and that the menu's check mark follows.
    QTest::mouseClick(ToolbarButton(4), Qt::LeftButton);
    EXPECT_EQ(VisiblePanels(), std::vector<int>{3});
    EXPECT_EQ(Panel(3)->pos(), QPoint(Px(40), Px(1080)));
    EXPECT_EQ(CheckedModes(), std::vector<int>{3});
    EXPECT_EQ(PressedButtons(), std::vector<int>{4});
    EXPECT_EQ(window->State().gMode, 3);

    // A click on the pressed button leaves it pressed.
    QTest::mouseClick(ToolbarButton(4), Qt::LeftButton);
    EXPECT_EQ(PressedButtons(), std::vector<int>{4});
    EXPECT_EQ(VisiblePanels(), std::vector<int>{3});
}

TEST_F(MainWindowTest, EveryModeShowsItsOwnPanelOnly) {
    for (int m = 0; m < kModes; ++m) {
        Trigger(QStringLiteral("menuMode_%1").arg(m));
        EXPECT_EQ(VisiblePanels(), std::vector<int>{m});
        // A panel has to leave its rest place for the shared panel place when its mode comes up;
        // being visible is not enough.
        EXPECT_EQ(Panel(m)->pos(), QPoint(Px(40), Px(1080))) << "mode " << m;
        EXPECT_EQ(CheckedModes(), std::vector<int>{m});
        EXPECT_EQ(PressedButtons(), std::vector<int>{m + 1});
        EXPECT_EQ(window->OuterHeightTwips(), 5745);
    }
}

TEST_F(MainWindowTest, ModeSwitchesKeepWhatThePanelsHold) {
    const std::string walk1 = Model("walk1.smf", {{"Body"}});
    const std::string walk2 = Model("walk2.smf", {{"Body"}});
    Trigger(QStringLiteral("menuMode_2"));
    AddTo(QStringLiteral("cmdAni_0"), {walk1, walk2});
    Type(QStringLiteral("txtAni"), QStringLiteral("Walk"));

    Trigger(QStringLiteral("menuMode_0"));
    Trigger(QStringLiteral("menuMode_2"));
    EXPECT_EQ(Rows(QStringLiteral("ListAni")), (std::vector<std::string>{"walk1.smf", "walk2.smf"}));
    EXPECT_EQ(Text(QStringLiteral("txtAni"))->text(), QStringLiteral("Walk"));

    const std::string run = Model("run.smf", {{"Body", 3, 12, 1}});
    Trigger(QStringLiteral("menuMode_1"));
    // Opened after the switches above, since opening a file in a single-file panel is separate
    // from the check on the Ani-mate list.
    OpenIn(QStringLiteral("cmdRip_0"), run);
    // The list counts from 0 and the proposed file name from 1, so entry 6 gives Frame7.smf.
    Pick(QStringLiteral("ComboRip"), 6);
    QTest::mouseClick(ToolbarButton(4), Qt::LeftButton);
    QTest::mouseClick(ToolbarButton(2), Qt::LeftButton);
    // Choosing the current mode again must not work as a reset of its panel.
    QTest::mouseClick(ToolbarButton(2), Qt::LeftButton); // the current mode again
    EXPECT_EQ(Label(QStringLiteral("lblFilerip"))->text(), QStringLiteral("run.smf"));
    EXPECT_EQ(Combo(QStringLiteral("ComboRip"))->count(), 12);
    EXPECT_TRUE(Option(QStringLiteral("optRip_0"))->isChecked());
    EXPECT_EQ(Text(QStringLiteral("txtRip"))->text(), QStringLiteral("Frame7.smf"));
    EXPECT_NE(window->State().loadedModel, nullptr);
}

TEST_F(MainWindowTest, CloseEmptiesEveryPanelButKeepsTheModel) {
    const std::string barrel = Model("barrel.smf", {{"Body"}, {"Lid"}});
    OpenIn(QStringLiteral("cmdFormat_0"), barrel);
    Trigger(QStringLiteral("menuMode_2"));
    AddTo(QStringLiteral("cmdAni_0"), {barrel});
    Type(QStringLiteral("txtAni"), QStringLiteral("Walk"));
    Trigger(QStringLiteral("menuMode_4"));
    // A name alone and no Add: adding a file to Part-mate would empty the Ani-mate list, and Close
    // would then have nothing there to clear.
    Type(QStringLiteral("txtMerge"), QStringLiteral("Joined"));
    Trigger(QStringLiteral("menuMode_3"));
    Type(QStringLiteral("txtStrip"), QStringLiteral("Crate"));

    Trigger(QStringLiteral("menuClose"));

    for (const char* label : {"lblStats_0", "lblFilerip", "lblFilestrip"})
        EXPECT_EQ(Label(QString::fromLatin1(label))->text(), QStringLiteral("*.SMF")) << label;
    // The first statistics label goes back to "*.SMF", while the other six go blank.
    for (int k = 1; k <= 6; ++k)
        EXPECT_EQ(Label(QStringLiteral("lblStats_%1").arg(k))->text(), QString()) << k;
    EXPECT_EQ(Combo(QStringLiteral("ComboRip"))->currentText(), QStringLiteral("Frame List"));
    EXPECT_EQ(Combo(QStringLiteral("ComboStrip"))->currentText(), QStringLiteral("Part List"));
    EXPECT_TRUE(Rows(QStringLiteral("ListAni")).empty());
    EXPECT_TRUE(Rows(QStringLiteral("ListMerge")).empty());
    EXPECT_TRUE(window->State().gAniFiles.empty());
    for (const char* box : {"txtRip", "txtAni", "txtStrip", "txtMerge"})
        EXPECT_EQ(Text(QString::fromLatin1(box))->text(), QStringLiteral("NewFile")) << box;
    // Close clears what the panels show and leaves the model in the state, so code that asks
    // whether a file is open cannot go by this pointer alone.
    EXPECT_NE(window->State().loadedModel, nullptr);
    // The mode stays as it was: Part-strip is still the panel on show.
    EXPECT_EQ(VisiblePanels(), std::vector<int>{3});
}

enum class Leave { Exit, CloseBox };

class RestartTest : public MainWindowTest, public ::testing::WithParamInterface<Leave> {};

TEST_P(RestartTest, StyleAndModeSurviveARestart) {
    // Style 0 and mode 3 both differ from the defaults, 2 and 0, so a restart that lost the stored
    // values would be noticed.
    Trigger(QStringLiteral("menuToolbar_0"));
    QTest::mouseClick(ToolbarButton(4), Qt::LeftButton);
    if (GetParam() == Leave::Exit)
        Trigger(QStringLiteral("menuExit"));
    else
        window->close();
    EXPECT_FALSE(window->isVisible());
    EXPECT_EQ(Stored("Toolbar"), "0");
    // The mode's own index is stored, not the number of the button, which is 4.
    EXPECT_EQ(Stored("Mode"), "3");

    Restart();
    EXPECT_EQ(CheckedStyles(), std::vector<int>{0});
    EXPECT_EQ(CheckedModes(), std::vector<int>{3});
    EXPECT_EQ(PressedButtons(), std::vector<int>{4});
    EXPECT_EQ(VisiblePanels(), std::vector<int>{3});
    // 880 is the panel top of style 0, so the stored style has to be applied to the place of the
    // stored mode's panel as well.
    EXPECT_EQ(Panel(3)->pos(), QPoint(Px(40), Px(880)));
    EXPECT_EQ(window->OuterHeightTwips(), 5545);
}

INSTANTIATE_TEST_SUITE_P(Leaving, RestartTest, ::testing::Values(Leave::Exit, Leave::CloseBox));

TEST_F(MainWindowTest, UnusableStoredDisplayOptionsFallBackToTheDefaults) {
    // Closing comes first because it stores the current style and mode, and would write over the
    // values set below.
    window->close();
    // The styles run from 0 to 3, so 7 is a number out of range; the mode below is a caption where
    // a number belongs. Each falls back by itself to its default.
    store->Set("DisplayOptions", "Toolbar", "7");
    store->Set("DisplayOptions", "Mode", "Part-strip");
    Restart();
    EXPECT_EQ(CheckedStyles(), std::vector<int>{2});
    EXPECT_EQ(CheckedModes(), std::vector<int>{0});
}

struct SecondaryWindow {
    const char* menuItem;
    // The name as Qt's meta-object gives it, with the namespace. A wrong one would count 0 windows
    // and not fail to compile.
    const char* className;
};

class SecondaryWindowTest : public MainWindowTest, public ::testing::WithParamInterface<SecondaryWindow> {};

TEST_P(SecondaryWindowTest, OpensOnceAndComesToTheFrontAgain) {
    const SecondaryWindow& w = GetParam();
    Trigger(QString::fromLatin1(w.menuItem));
    EXPECT_EQ(OpenWindows(w.className), 1);
    Trigger(QString::fromLatin1(w.menuItem));
    EXPECT_EQ(OpenWindows(w.className), 1);
    EXPECT_TRUE(window->isVisible()) << "the main window stays usable";
    EXPECT_TRUE(TakeMessages().empty());
}

TEST_P(SecondaryWindowTest, OutlivesTheMainWindowsCloseBoxButNotExit) {
    const SecondaryWindow& w = GetParam();
    Trigger(QString::fromLatin1(w.menuItem));
    // The close box takes the main window away and leaves the other window open, whereas Exit
    // below takes both.
    window->close();
    EXPECT_EQ(OpenWindows(w.className), 1);

    Restart();
    Trigger(QString::fromLatin1(w.menuItem));
    EXPECT_EQ(OpenWindows(w.className), 1);
    Trigger(QStringLiteral("menuExit"));
    EXPECT_EQ(OpenWindows(w.className), 0);
}

INSTANTIATE_TEST_SUITE_P(Windows, SecondaryWindowTest,
                         ::testing::Values(SecondaryWindow{"menuPrefs", "quorvel::PrefsDialog"},
                                           SecondaryWindow{"menuFix", "quorvel::FixerWindow"},
                                           SecondaryWindow{"menuAbout", "quorvel::AboutBox"}));

// Runs a job through the window's event loop, as the fixer's own runner does, and at the work's
// first progress has the window's thread do act while the work waits on a latch.
class ActingJobs final : public JobRunner {
public:
    explicit ActingJobs(std::function<void()> act) : m_act(std::move(act)) {}
    JobEnd Run(const JobPlan& /*plan*/, const BusyWork& work) override {
        return RunWhileTakingEvents(
            [this, &work](std::stop_token stop, const ProgressTeller& tell) {
                // Work may report progress many times. The flag lets the first report act and has
                // the later ones just pass through.
                bool acted = false;
                work(std::move(stop), [&](std::uint64_t done, std::uint64_t total) {
                    // The report goes on to the window before the action, so the action meets a
                    // window that has been told of the work.
                    tell(done, total);
                    if (acted)
                        return;
                    acted = true;
                    // The queued call uses this latch by reference from another thread. It can
                    // live on the stack because this function waits for it and does not return
                    // before it is set.
                    OneShot actedOn;
                    // The work is not on the window's thread, and widgets may be touched from
                    // there alone. qApp lives on that thread, so a queued call to it runs the
                    // action in the right place.
                    QMetaObject::invokeMethod(
                        qApp,
                        [&] {
                            m_act();
                            actedOn.Set();
                        },
                        Qt::QueuedConnection);
                    actedOn.Wait();
                });
            },
            std::stop_source{}, {});
    }

private:
    std::function<void()> m_act;
};

// Exit while the fixer converts a file: the fixer's work runs under the window, which goes once
// the file is whole and its outcome told, and no sooner.
TEST_F(MainWindowTest, ExitWhileTheFixerConvertsClosesItOnceTheFileIsWhole) {
    const std::string path = dir / "model.smf";
    WriteBytes(path, "a\nb\n");
    Trigger(QStringLiteral("menuFix"));
    // Turns null by itself when the window is deleted, so the hook can ask whether the fixer is
    // still there without touching freed memory.
    QPointer<FixerWindow> fixer;
    for (QWidget* widget : QApplication::topLevelWidgets())
        if (auto* found = qobject_cast<FixerWindow*>(widget))
            fixer = found;
    ASSERT_NE(fixer, nullptr);
    bool keptWhileConverting = false;
    ActingJobs jobs([&] {
        Trigger(QStringLiteral("menuExit"));
        // Read straight after Exit returns, while the conversion still waits on the latch. The
        // null test comes first, so Converting is not asked of a window that has gone.
        keptWhileConverting = !fixer.isNull() && fixer->Converting();
    });
    fixer->UseJobs(jobs);
    // The answer must be ready before Command1 is clicked, as that click asks for the file and
    // Command2 then starts the conversion.
    chooser.answers.push_back({path});
    QTest::mouseClick(fixer->findChild<QPushButton*>(QStringLiteral("Command1")), Qt::LeftButton);
    QTest::mouseClick(fixer->findChild<QPushButton*>(QStringLiteral("Command2")), Qt::LeftButton);

    EXPECT_TRUE(keptWhileConverting) << "the fixer went while its conversion ran";
    // Each line end grew from one byte to two, four bytes to six: the conversion ran to its end in
    // spite of the Exit.
    EXPECT_EQ(ReadBytes(path), "a\r\nb\r\n");
    EXPECT_EQ(TakeMessages(), Messages({Message{"File Saved", "Done", MessageIcon::Information}}));
    EXPECT_EQ(OpenWindows("quorvel::FixerWindow"), 0);
}

TEST_F(MainWindowTest, ShowNoteShowsANoteBox) {
    window->ShowNote("Not an animated model");
    EXPECT_EQ(TakeMessages(), Messages({Message{"Not an animated model", "note", MessageIcon::Information}}));
}

TEST_F(MainWindowTest, ClosingWhileWorkRunsCancelsItAndClosesOnceItHasEnded) {
    ASSERT_TRUE(window->isVisible());
    // Taken once the work runs and the window takes events.
    QMetaObject::invokeMethod(
        window.get(), [this] { window->close(); }, Qt::QueuedConnection);
    bool stopped = false;
    const JobEnd end =
        window->RunBusy("Reading...", [&](std::stop_token stop, const ProgressTeller& /*tell*/) {
            // Nothing sets this latch, so the work ends when it is asked to stop. That request has
            // to come from the close queued above, which the window can take because it handles
            // events while the work runs.
            OneShot().WaitForStop(stop);
            stopped = stop.stop_requested();
        });
    EXPECT_TRUE(stopped);
    EXPECT_TRUE(end.cancelled);
    // A cancel is no fault: the text stays empty, so a caller can tell the two endings apart.
    EXPECT_EQ(end.fault, "");
    EXPECT_TRUE(window->isVisible()) << "not while the handler that ran the work goes on";
    // The close that was put off is carried out by the event loop, once RunBusy has returned to
    // its caller.
    QApplication::processEvents();
    EXPECT_FALSE(window->isVisible());
}

// What the work threw comes back as the text the window shows, and the window is as before.
TEST_F(MainWindowTest, AFaultInBackgroundWorkComesBackAsItsText) {
    struct Case {
        std::function<void()> thrower;
        std::string fault;
    };
    // Three kinds of throw: running out of memory gets a fixed text, a standard exception gives
    // its own, and a thrown 7 carries no text at all, so it gets a general one.
    const std::vector<Case> cases{{[] { throw std::bad_alloc(); }, "Not enough memory"},
                                  {[] { throw std::runtime_error("Disk on fire"); }, "Disk on fire"},
                                  {[] { throw 7; }, "Unexpected fault"}};
    const QSize before = window->size();
    for (const Case& each : cases) {
        const JobEnd end = window->RunBusy("Saving...", [&](std::stop_token, const ProgressTeller& tell) {
            // Progress is reported before the throw, so the fault comes in the middle of work that
            // the window has already heard from.
            tell(1, 2);
            each.thrower();
        });
        EXPECT_EQ(end.fault, each.fault);
        EXPECT_FALSE(end.cancelled);
        EXPECT_EQ(window->findChild<QStatusBar*>(QStringLiteral("statusBusy")), nullptr);
        EXPECT_EQ(window->size(), before);
        EXPECT_TRUE(window->menuBar()->isEnabled());
    }
}

} // namespace
} // namespace quorvel::test

namespace quorvel::test {
namespace {

// The main window knows the Preview window only as a surface that its maker gives: made once,
// on the first ask, and told what the current mode has.
class FakePreview final : public PreviewSurface {
public:
    // The Window flag makes it a window of its own although it has a parent. The parent owns and
    // deletes it, so the test holds a plain pointer.
    explicit FakePreview(QWidget* parent) : PreviewSurface(parent, Qt::Window) {}
    // Keeps each request in turn; the newest, at the back, is what the Preview would be showing.
    void Show(PreviewRequest request) override { shown.push_back(std::move(request)); }
    bool Busy() const override { return false; }
    std::vector<PreviewRequest> shown;
};

TEST_F(MainWindowTest, ThePreviewIsMadeOnceByItsMakerAndToldWhatTheModeHas) {
    Trigger(QStringLiteral("menuPreview"));
    EXPECT_EQ(window->Preview(), nullptr) << "no maker, no Preview";

    int made = 0;
    FakePreview* fake = nullptr;
    UsePreviews([&](SettingsStore& /*store*/, QWidget* parent) -> PreviewSurface* {
        ++made;
        fake = new FakePreview(parent);
        return fake;
    });
    // The first ask found no maker and gave nothing, which must not be remembered: this one makes
    // the Preview, and the next finds it there.
    Trigger(QStringLiteral("menuPreview"));
    Trigger(QStringLiteral("menuPreview"));
    EXPECT_EQ(made, 1);
    ASSERT_EQ(window->Preview(), fake);
    EXPECT_TRUE(fake->isVisible());
    // back() on an empty vector is undefined, so the test stops here if no request has arrived.
    ASSERT_FALSE(fake->shown.empty());
    EXPECT_EQ(fake->shown.back().source, PreviewRequest::Source::Nothing);
    EXPECT_EQ(fake->shown.back().emptyText, kNoModelOpen);

    Trigger(QStringLiteral("menuMode_2"));
    QApplication::processEvents(); // the change goes out on a zero timer
    // The mode switch by itself sent a new request, with no further click on Preview. Its text is
    // now about the empty list and no longer about a model.
    EXPECT_EQ(fake->shown.back().emptyText, kNoFilesInList);
    EXPECT_EQ(VisiblePanels(), std::vector<int>{2});
}

} // namespace
} // namespace quorvel::test
