// The main window by keyboard: a test per shortcut, F1, and Tab in screen order.
#include <QKeySequence>
#include <QTextBrowser>
#include <functional>

#include "tests/ui/ui_fixture.h"
#include "ui/help.h"
#include "ui/window_layout.h"

namespace quorvel::test {
namespace {

// Sends key presses to the main window and checks that they do what the menus and buttons do. The
// constructor writes small help pages into a temporary folder, points the window at it and
// activates the window, since shortcuts need an active window. Tests that cover the five modes
// loop up to kModes and look up the expected control or page by mode number. The Tab tests press
// no key: TabOrder walks the focus chain, and ReadsAfter compares the positions of neighbours in
// it.
class KeyboardTest : public WindowTest {
protected:
    KeyboardTest() {
        // F1 and Help > Contents open pages of the test's own, one per topic, titled by it.
        for (const char* topic : {"00overview.html", "format.html", "anirip.html", "animate.html",
                                  "partstrip.html", "partmate.html", "preview.html"})
            WriteBytes(pages / topic,
                       std::string("<html><head><title>") + topic + "</title></head><body>x</body></html>");
        window->UseHelpFolder(QString::fromStdString(pages.path().string()));
        Activate();
    }
    // Help() searches the whole application's top-level windows, so a help window left open could
    // be taken by the next test for its own.
    ~KeyboardTest() override {
        if (QWidget* help = Help())
            delete help;
    }

    // A void method can hold ASSERT_TRUE, which a constructor cannot. A failure is recorded and
    // ends this method only; the caller goes on.
    void Activate() const {
        window->activateWindow();
        QApplication::setActiveWindow(window.get());
        ASSERT_TRUE(QTest::qWaitForWindowActive(window.get(), kWindowSystemMilliseconds));
    }
    void Press(const QKeySequence& key) const { QTest::keySequence(window.get(), key); }

    int Mode() const { return window->State().gMode; }
    // Gives null when there is no help window or when it is hidden, so callers have to test the
    // result.
    static QWidget* Help() {
        for (QWidget* widget : QApplication::topLevelWidgets())
            if (widget->objectName() == QLatin1String("helpWindow") && widget->isVisible())
                return widget;
        return nullptr;
    }
    // The title of the help page on show, which names its topic.
    static std::string HelpTopic() {
        QWidget* help = Help();
        return help ? help->findChild<QTextBrowser*>()->documentTitle().toStdString() : "no help";
    }

    TempDir pages;
};

// Indexed by mode, so the order must follow the mode numbers: entry 2, cmdAni_5, is the save
// button of mode 2.
const std::vector<const char*> kSaveButtons{"cmdFormat_1", "cmdRip_1", "cmdAni_5", "cmdStrip_1",
                                            "cmdMerge_3"};

TEST_F(KeyboardTest, CtrlOneToFiveChooseTheModes) {
    for (int mode = kModes - 1; mode >= 0; --mode) {
        // The digit keys have consecutive codes, so Key_1 + mode gives Ctrl+1 for mode 0 and
        // Ctrl+5 for mode 4.
        Press(QKeySequence(Qt::CTRL | static_cast<Qt::Key>(Qt::Key_1 + mode)));
        EXPECT_EQ(Mode(), mode);
        EXPECT_TRUE(Panel(mode)->isVisible()) << "mode " << mode;
        EXPECT_TRUE(Action(QStringLiteral("menuMode_%1").arg(mode))->isChecked()) << "mode " << mode;
    }
}

TEST_F(KeyboardTest, CtrlOOpensAsTheOpenButtonOfTheModeDoes) {
    // Animated and of two parts, so that every panel takes it.
    const std::string crate = Model("crate.smf", {{"Body", 3, 2, 1}, {"Lid", 3, 2, 1}});
    // Where each mode shows the name of the opened file: modes 2 and 4 as a row of a list, the
    // others as the text of a label.
    const std::vector<const char*> shownIn{"lblStats_0", "lblFilerip", "ListAni", "lblFilestrip",
                                           "ListMerge"};
    for (int mode = 0; mode < kModes; ++mode) {
        SCOPED_TRACE("mode " + std::to_string(mode));
        Trigger(QStringLiteral("menuMode_%1").arg(mode));
        chooser.answers.push_back({crate});
        Press(QKeySequence(Qt::CTRL | Qt::Key_O));
        // An answer still in the queue means that the key press never reached the open dialog.
        EXPECT_TRUE(chooser.answers.empty()) << "the dialog was not asked";
        const QString shown = QString::fromLatin1(shownIn[static_cast<std::size_t>(mode)]);
        if (mode == 2 || mode == 4) {
            EXPECT_EQ(Rows(shown), std::vector<std::string>{"crate.smf"});
        } else {
            EXPECT_EQ(Label(shown)->text(), QStringLiteral("crate.smf"));
        }
    }
    EXPECT_TRUE(TakeMessages().empty());
}

TEST_F(KeyboardTest, CtrlSSavesAsTheSaveButtonOfTheModeDoes) {
    for (int mode = 0; mode < kModes; ++mode) {
        SCOPED_TRACE("mode " + std::to_string(mode));
        Trigger(QStringLiteral("menuMode_%1").arg(mode));
        // The button is clicked first, and its message becomes the expected result for the
        // shortcut.
        Click(QString::fromLatin1(kSaveButtons[static_cast<std::size_t>(mode)]));
        const std::vector<Message> clicked = TakeMessages();
        // Without this check a mode that shows nothing would pass: two empty lists are equal, even
        // if the shortcut did nothing.
        ASSERT_EQ(clicked.size(), 1u);
        Press(QKeySequence(Qt::CTRL | Qt::Key_S));
        EXPECT_EQ(TakeMessages(), clicked);
    }
}

TEST_F(KeyboardTest, CtrlCommaOpensThePreferences) {
    Press(QKeySequence(Qt::CTRL | Qt::Key_Comma));
    bool open = false;
    for (const QWidget* widget : QApplication::topLevelWidgets())
        open = open || (widget->objectName() == QLatin1String("formPrefs") && widget->isVisible());
    EXPECT_TRUE(open);
}

TEST_F(KeyboardTest, CtrlQExitsAndKeepsTheDisplayOptions) {
    Press(QKeySequence(Qt::CTRL | Qt::Key_3));
    Press(QKeySequence(Qt::CTRL | Qt::Key_Q));
    EXPECT_FALSE(window->isVisible());
    // Ctrl+3 chose mode 2, hence "2". The value is read through a new store on the same file, so
    // it must have been saved on exit; "absent" would mean that the key is missing.
    EXPECT_EQ(QtSettingsStore(QString::fromStdString(iniPath)).Get("DisplayOptions", "Mode", "absent"), "2");
}

TEST_F(KeyboardTest, F1OpensThePageOfTheCurrentModeAndContentsTheOverview) {
    const std::vector<std::string> topics{"format.html", "anirip.html", "animate.html", "partstrip.html",
                                          "partmate.html"};
    for (int mode = 0; mode < kModes; ++mode) {
        Trigger(QStringLiteral("menuMode_%1").arg(mode));
        // From the second round on a help window is open and may be the active one, so the main
        // window is made active again before F1.
        Activate();
        Press(QKeySequence(Qt::Key_F1));
        EXPECT_EQ(HelpTopic(), topics[static_cast<std::size_t>(mode)]);
    }
    Trigger(QStringLiteral("menuContents"));
    // The last mode was 4, whose own page is partmate.html, so Contents must not follow the mode.
    EXPECT_EQ(HelpTopic(), "00overview.html");
}

// The control of parent that holds widget.
const QWidget* ChildHolding(const QWidget* parent, const QWidget* widget) {
    // Climbs from widget until its parent is the one asked for. A direct child is returned as it
    // is; null comes back if parent is not above widget.
    while (widget != nullptr && widget->parentWidget() != parent)
        widget = widget->parentWidget();
    return widget;
}

// Whether b comes after a as one reads the window: on a lower row, or on the same row (their
// heights overlap) further right. Controls in different containers are read as their
// containers are.
bool ReadsAfter(const QWidget* a, const QWidget* b) {
    // Finds the nearest container that holds both. geometry() is relative to a widget's parent, so
    // two rectangles can be compared only when both belong to children of the same container.
    const QWidget* common = a->parentWidget();
    while (common != nullptr && !common->isAncestorOf(b))
        common = common->parentWidget();
    const QRect first = ChildHolding(common, a)->geometry();
    const QRect second = ChildHolding(common, b)->geometry();
    // QRect's bottom() is the last row inside: with top 10 and height 20 it is 29, so the second
    // control counts as below from row 30 on.
    if (second.top() >= first.bottom() + 1)
        return true;
    // Rows 10 to 29 and 20 to 39 overlap and count as one row; the second control must then start
    // to the right of the first one's last column. One that lies wholly above gives false.
    const bool sameRow = second.top() <= first.bottom() && first.top() <= second.bottom();
    return sameRow && second.left() >= first.right() + 1;
}

// The controls that Tab reaches in window, in Tab's order.
std::vector<const QWidget*> TabOrder(const QWidget* window) {
    std::vector<const QWidget*> order;
    // The focus chain is a ring, so the walk ends when it is back at the window it started from.
    for (const QWidget* at = window->nextInFocusChain(); at != window; at = at->nextInFocusChain()) {
        // A combo box's text box and a list's insides are reached through the control itself.
        const bool inside = at->parentWidget() != nullptr && at->parentWidget()->focusProxy() == at;
        // A control counts only if it is shown, accepts focus by Tab and passes its focus to no
        // other widget.
        if (at->isVisibleTo(window) && (at->focusPolicy() & Qt::TabFocus) && !inside &&
            at->focusProxy() == nullptr)
            order.push_back(at);
    }
    return order;
}

void ExpectTabInScreenOrder(const QWidget* window) {
    const std::vector<const QWidget*> order = TabOrder(window);
    // With fewer than two controls the loop below would compare nothing, and the test would pass
    // without checking anything.
    ASSERT_GT(order.size(), 1u);
    for (std::size_t i = 1; i < order.size(); ++i) {
        // Comparing neighbours is enough to find the first place where Tab jumps back, and the
        // message names both controls.
        EXPECT_TRUE(ReadsAfter(order[i - 1], order[i]))
            << order[i]->objectName().toStdString() << " comes after "
            << order[i - 1]->objectName().toStdString();
    }
}

TEST_F(KeyboardTest, TabFollowsTheScreenInEveryPanel) {
    for (int mode = 0; mode < kModes; ++mode) {
        SCOPED_TRACE("mode " + std::to_string(mode));
        Trigger(QStringLiteral("menuMode_%1").arg(mode));
        ExpectTabInScreenOrder(window.get());
    }
    // With the naming choice of Part-strip shown too.
    Trigger(QStringLiteral("menuMode_3"));
    OpenIn(QStringLiteral("cmdStrip_0"), Model("crate.smf", {{"Body"}, {"Lid"}}));
    // Choosing this option brings up further controls, which have to fit into the Tab order as
    // well, so the check is run again.
    Click(QStringLiteral("optStrip_1"));
    ExpectTabInScreenOrder(window.get());
}

TEST_F(KeyboardTest, TabFollowsTheScreenInThePreferences) {
    // The preferences are a top-level window with a focus chain of its own, so they are walked
    // apart from the main window.
    Trigger(QStringLiteral("menuPrefs"));
    for (const QWidget* widget : QApplication::topLevelWidgets())
        if (widget->objectName() == QLatin1String("formPrefs") && widget->isVisible())
            ExpectTabInScreenOrder(widget);
}

} // namespace
} // namespace quorvel::test
