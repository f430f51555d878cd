// The main window and Preferences as a screen reader and other assistive tools meet them:
// every control named, and toggles that do what clicks do.
#include <QAccessibleActionInterface>
#include <QToolBar>

#include "tests/support/access_check.h"
#include "tests/ui/ui_fixture.h"
#include "ui/window_layout.h"

namespace quorvel::test {
namespace {

// Adds the steps these tests share to the window fixture: finding the widget behind a toolbar
// action, opening Preferences, and toggling a control through its accessible interface instead of
// a mouse click.
class AssistiveTest : public WindowTest {
protected:
    // A toolbar makes its own widget for an action, so the button is reached through the action.
    // Indexes count from one while modes count from zero: button 4 belongs to mode 3.
    QWidget* ToolbarButton(int index) const {
        return Find<QToolBar>(QStringLiteral("Toolbar"))
            ->widgetForAction(Action(QStringLiteral("Toolbar_%1").arg(index)));
    }
    // Triggers the menu on every call and gives null when no visible window has the name, so a
    // test that needs the window more than once keeps the pointer.
    QWidget* Prefs() {
        Trigger(QStringLiteral("menuPrefs"));
        for (QWidget* widget : QApplication::topLevelWidgets())
            if (widget->objectName() == QLatin1String("formPrefs") && widget->isVisible())
                return widget;
        return nullptr;
    }
    static bool Toggle(QWidget* control) {
        return DoAccessibleAction(control, QAccessibleActionInterface::toggleAction());
    }
};

TEST_F(AssistiveTest, EveryControlHasANameInEveryModeAndStyle) {
    for (int style = 0; style < kToolbarStyles; ++style) {
        Trigger(QStringLiteral("menuToolbar_%1").arg(style));
        for (int mode = 0; mode < kModes; ++mode) {
            // The trace adds the style and mode to failures reported from inside the shared check,
            // which knows neither.
            SCOPED_TRACE("style " + std::to_string(style) + ", mode " + std::to_string(mode));
            Trigger(QStringLiteral("menuMode_%1").arg(mode));
            ExpectEveryControlNamed(window.get());
        }
    }
    // The loop opens no model. With a model of two parts open and optStrip_1 chosen, FrameStrip is
    // on show as well, so the check runs again in that state.
    Trigger(QStringLiteral("menuMode_3"));
    OpenIn(QStringLiteral("cmdStrip_0"), Model("crate.smf", {{"Body"}, {"Lid"}}));
    Click(QStringLiteral("optStrip_1"));
    ExpectEveryControlNamed(window.get());
    ExpectEveryControlNamed(Prefs());
}

TEST_F(AssistiveTest, ControlsWithoutATextOfTheirOwnAreNamedForWhatTheyDo) {
    // Each pair is an object name and the accessible name expected. Several controls share a name,
    // such as the three open buttons, so a failure prints the object name.
    const std::vector<std::pair<const char*, const char*>> names{
        {"Frame_0", "Format"},         {"cmdFormat_0", "Open model file"},
        {"Frame_1", "Ani-rip"},        {"cmdRip_0", "Open model file"},
        {"txtRip", "Base Name"},       {"Frame_2", "Ani-mate"},
        {"ListAni", "Ani-mate files"}, {"txtAni", "Base Name"},
        {"Frame_3", "Part-strip"},     {"cmdStrip_0", "Open model file"},
        {"txtStrip", "Base Name"},     {"FrameStrip", "Output names"},
        {"Frame_4", "Part-mate"},      {"ListMerge", "Part-mate files"},
        {"txtMerge", "Base Name"},     {"Toolbar", "Modes"},
    };
    for (const auto& [control, name] : names)
        EXPECT_EQ(AccessibleName(Find<QWidget>(QString::fromLatin1(control))).toStdString(), name) << control;
    // Frame3 is a child of the Preferences window, so it is searched for there. findChild takes no
    // account of visibility, so the name is checked whether or not the frame is on show.
    EXPECT_EQ(AccessibleName(Prefs()->findChild<QWidget*>(QStringLiteral("Frame3"))).toStdString(),
              "Bump names");

    // A caption labels the control beside it; a combo box is named by its label alone, as a
    // screen reader on Linux reads an editable one's text as its name.
    const std::vector<std::pair<const char*, const char*>> labels{
        {"lblStats_0", "File Name"}, {"lblStats_3", "Verticies"}, {"lblFilerip", "File Name"},
        {"ComboRip", "Frame Num"},   {"optRip_0", "Extract"},     {"txtRip", "Base Name"},
        {"ComboStrip", "Part Name"}, {"optStrip_0", "Extract"},   {"txtStrip", "Base Name"}};
    // This asks for the label relation, not the name. txtRip and txtStrip are in both tables
    // because they must have both.
    for (const auto& [control, label] : labels)
        EXPECT_EQ(LabelledBy(Find<QWidget>(QString::fromLatin1(control))).toStdString(), label) << control;
}

// The expected names are the same for each style, so a style that changes how a button looks must
// leave its accessible name alone.
TEST_F(AssistiveTest, ToolbarButtonsKeepTheirNamesInEveryStyle) {
    for (int style = 0; style < 3; ++style) {
        Trigger(QStringLiteral("menuToolbar_%1").arg(style));
        for (int i = 1; i <= kModes; ++i)
            EXPECT_EQ(AccessibleName(ToolbarButton(i)).toStdString(),
                      kModeNames[static_cast<std::size_t>(i - 1)])
                << "style " << style << ", button " << i;
    }
}

TEST_F(AssistiveTest, AToggledToolbarButtonSwitchesTheMode) {
    ASSERT_TRUE(Toggle(ToolbarButton(4)));
    // The state, the panel and the menu's check mark are looked at separately, as a toggle could
    // reach one and miss the others.
    EXPECT_EQ(window->State().gMode, 3);
    EXPECT_TRUE(Panel(3)->isVisible());
    EXPECT_TRUE(Action(QStringLiteral("menuMode_3"))->isChecked());

    // Toggled off, the current mode's button is pressed again: one button always reads pressed.
    ASSERT_TRUE(Toggle(ToolbarButton(4)));
    EXPECT_EQ(window->State().gMode, 3);
    for (int i = 1; i <= kModes; ++i)
        EXPECT_EQ(Action(QStringLiteral("Toolbar_%1").arg(i))->isChecked(), i == 4) << "button " << i;
}

TEST_F(AssistiveTest, ToggledOptionsRunTheirHandlers) {
    Trigger(QStringLiteral("menuMode_1"));
    OpenIn(QStringLiteral("cmdRip_0"), Model("walk.smf", {{"Body", 3, 12, 1}}));
    // A frame is picked first, so that the total shown after the toggle proves the handler
    // replaced the choice. The 12 in that text is the 12 given to the model.
    Pick(QStringLiteral("ComboRip"), 3);
    ASSERT_TRUE(Toggle(Option(QStringLiteral("optRip_1"))));
    EXPECT_EQ(Combo(QStringLiteral("ComboRip"))->currentText(), QStringLiteral("Total Frames : 12"));
    EXPECT_FALSE(Option(QStringLiteral("optRip_0"))->isEnabled());
    EXPECT_EQ(Text(QStringLiteral("txtRip"))->text(), QStringLiteral("NewFile"));

    Trigger(QStringLiteral("menuMode_3"));
    OpenIn(QStringLiteral("cmdStrip_0"), Model("crate.smf", {{"Body"}, {"Lid"}}));
    ASSERT_TRUE(Toggle(Option(QStringLiteral("optStrip_1"))));
    EXPECT_TRUE(Find<QWidget>(QStringLiteral("FrameStrip"))->isVisible());

    // The one pointer serves both toggles: option 5 must show Frame3 and option 2 must hide it
    // again, so both directions are covered.
    QWidget* prefs = Prefs();
    ASSERT_TRUE(Toggle(prefs->findChild<QRadioButton*>(QStringLiteral("optVersion_5"))));
    EXPECT_TRUE(prefs->findChild<QWidget*>(QStringLiteral("Frame3"))->isVisible());
    ASSERT_TRUE(Toggle(prefs->findChild<QRadioButton*>(QStringLiteral("optVersion_2"))));
    EXPECT_FALSE(prefs->findChild<QWidget*>(QStringLiteral("Frame3"))->isVisible());
}

// A radio button that is already checked emits clicked but not toggled when clicked again, so a
// handler tied to toggled alone would fail here.
TEST_F(AssistiveTest, AClickOnTheChosenOptionRunsItsHandlerAgain) {
    Trigger(QStringLiteral("menuMode_1"));
    OpenIn(QStringLiteral("cmdRip_0"), Model("walk.smf", {{"Body", 3, 12, 1}}));
    Click(QStringLiteral("optRip_1"));
    // The typed name is the witness: only a second run of the handler puts NewFile back over it.
    Type(QStringLiteral("txtRip"), QStringLiteral("step"));
    Click(QStringLiteral("optRip_1"));
    EXPECT_EQ(Text(QStringLiteral("txtRip"))->text(), QStringLiteral("NewFile"));
}

} // namespace
} // namespace quorvel::test
