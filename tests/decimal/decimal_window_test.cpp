/*
 * Drives DecimalWindow through simulated clicks and keys, and checks what its controls show, where
 * the focus lands and what reaches the settings store and the fake regional settings. The fixture
 * opens an active window before each test; that first refresh has already stored Flag and ",", so
 * tests start from a remembered comma. Controls are found by object name, which makes those names
 * part of what is tested. A successful Save or Set ends in a refresh, checked as a whole by
 * ExpectRefreshed, while a refused custom text leaves the choices standing. The last test uses a
 * settings file and two windows in turn.
 */
#include "decimal/decimal_window.h"

#include <gtest/gtest.h>

#include <QAccessibleActionInterface>
#include <QApplication>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QStyleOptionButton>
#include <QTest>
#include <memory>

#include "platform/qt_settings_store.h"
#include "platform/qt_twips.h"
#include "tests/decimal/fake_regional_settings.h"
#include "tests/support/access_check.h"
#include "tests/support/test_support.h"

// QString lives in the global namespace, so its printer must be there too for GoogleTest to find
// it.
inline void PrintTo(const QString& text, std::ostream* out) {
    *out << '"' << text.toStdString() << '"';
}

namespace quorvel {
namespace {

using test::FakeRegionalSettings;
using test::MemorySettingsStore;
using test::RecordingPrompter;

// The window has to hand this message to the prompter unchanged, as the comparison with
// prompter.shown requires.
const Message kInvalid{"Invalid Character", "", MessageIcon::Error};

class DecimalWindowTest : public ::testing::Test {
protected:
    void SetUp() override { Open(); }

    // Kept apart from SetUp so that a test can change the fakes and open a second window.
    void Open() {
        // On a second call the new window is complete before the assignment destroys the old one,
        // so for a moment both exist on the same store.
        form = std::make_unique<DecimalWindow>(*store, regional, prompter);
        form->show();
        form->activateWindow();
        // QApplication::focusWidget() gives null while no window of the application is active, so
        // the focus checks and Type depend on this wait. A failed ASSERT leaves Open, not the test
        // that called it.
        ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
    }

    // findChild matches the class as well as the name, so a control of another type counts as
    // missing: the failure is recorded and null returned.
    template <class T> T* Get(const char* name) const {
        T* widget = form->findChild<T*>(QString::fromLatin1(name));
        if (widget == nullptr)
            ADD_FAILURE() << "no control " << name;
        return widget;
    }

    QRadioButton* Option(const char* name) const { return Get<QRadioButton>(name); }
    QLineEdit* Box(const char* name) const { return Get<QLineEdit>(name); }
    QString Text(const char* label) const { return Get<QLabel>(label)->text(); }

    // Without a position, the click lands in the middle of the widget. It is a press and a
    // release, so the focus moves as the widget's focus policy says.
    void Click(const char* name) const { QTest::mouseClick(Get<QWidget>(name), Qt::LeftButton); }

    // Types text into the focused control, one key per character, whatever the character.
    static void Type(const QString& text) {
        // QChar is a UTF-16 unit, so a character beyond the first plane would arrive as two key
        // events; the texts typed in these tests have none. The focus widget is asked for again at
        // every step.
        for (const QChar character : text)
            QTest::sendKeyEvent(QTest::Click, QApplication::focusWidget(), Qt::Key_unknown,
                                QString(character), Qt::NoModifier);
    }

    static QString FocusName() {
        const QWidget* focus = QApplication::focusWidget();
        // A name for "no focus" lets a comparison fail with a readable text instead of
        // dereferencing null.
        return focus != nullptr ? focus->objectName() : QStringLiteral("<none>");
    }

    // The Set options that are selected, by name.
    QStringList SelectedSetOptions() const {
        // Collects all that are checked instead of stopping at the first, so that both an empty
        // selection and a double one would show.
        QStringList names;
        for (const char* name : {"Option2_0", "Option2_1", "Option2_2", "Option2_3"}) {
            if (Option(name)->isChecked())
                names << QString::fromLatin1(name);
        }
        return names;
    }

    // After a refresh: labels reread, boxes empty, "Current Setting" alone selected.
    void ExpectRefreshed(const QString& current, const QString& saved) const {
        EXPECT_EQ(Text("lblCurrent"), current);
        EXPECT_EQ(Text("lblSaved"), saved);
        EXPECT_EQ(Box("CustomSave")->text(), QString());
        EXPECT_EQ(Box("CustomSet")->text(), QString());
        EXPECT_TRUE(Option("Option1_0")->isChecked());
        EXPECT_FALSE(Option("Option1_1")->isChecked());
        // With no Set option selected, the next press of Set writes a dot.
        EXPECT_EQ(SelectedSetOptions(), QStringList());
    }

    // Where an option's text ends, in its container.
    static int TextRight(const QRadioButton* option) {
        QStyleOptionButton style;
        // initFrom fills in what all widgets share, such as the rectangle and the state, but not a
        // button's text.
        style.initFrom(option);
        style.text = option->text();
        const QRect contents =
            option->style()->subElementRect(QStyle::SE_RadioButtonContents, &style, option);
        // contents is in the option's own coordinates, and adding x() turns it into the
        // container's. An option at 10 whose contents begin at 20, with a text 40 wide, ends at
        // 70.
        return option->x() + contents.left() + option->fontMetrics().horizontalAdvance(option->text());
    }

    // Held as the interface; a test that needs the list of writes casts it back to
    // MemorySettingsStore.
    std::unique_ptr<SettingsStore> store = std::make_unique<MemorySettingsStore>();
    FakeRegionalSettings regional{","};
    RecordingPrompter prompter;
    // Declared last so that it is destroyed first, before the store, settings and prompter it was
    // given.
    std::unique_ptr<DecimalWindow> form;
};

TEST_F(DecimalWindowTest, OpensRefreshedWithTheFocusOnCurrentSetting) {
    EXPECT_EQ(form->objectName(), QStringLiteral("formDecimal"));
    EXPECT_EQ(form->windowTitle(), QStringLiteral("Dottrin"));
    ExpectRefreshed(",", ",");
    EXPECT_EQ(FocusName(), QStringLiteral("Option1_0"));
    // Opening the window is enough to write both entries; no button has been pressed.
    EXPECT_EQ(store->Get("LocaleSettings", "Flag", ""), "1");
    EXPECT_EQ(store->Get("LocaleSettings", "Decimal", ""), ",");
}

TEST_F(DecimalWindowTest, ShowsTheTextsOfItsControls) {
    const std::pair<const char*, const char*> texts[] = {
        {"lblHeading", "Regional Settings : Decimal Character"},
        {"Frame1", "Save options"},
        {"Option1_0", "Current Setting"},
        {"Option1_1", "Custom"},
        {"Command1", "Save"},
        {"Frame2", "Set options"},
        {"Option2_0", "Dot"},
        {"Option2_1", "Comma"},
        {"Option2_2", "Restore Saved"},
        {"Option2_3", "Custom"},
        {"Command2", "Set"},
    };
    for (const auto& [name, text] : texts) {
        SCOPED_TRACE(name);
        const QWidget* control = Get<QWidget>(name);
        // Stops the test here, since the next statement dereferences the control.
        ASSERT_NE(control, nullptr);
        // A group box keeps its caption in the property "title", the other controls in the list in
        // "text".
        const QString shown =
            control->property(qobject_cast<const QGroupBox*>(control) ? "title" : "text").toString();
        EXPECT_EQ(shown, QString::fromLatin1(text));
    }
    // The bold texts are in the window's own 8.25 points: the system font, bold.
    for (const char* bold : {"lblHeading", "lblCurrent", "lblSaved"}) {
        SCOPED_TRACE(bold);
        EXPECT_TRUE(Get<QLabel>(bold)->font().bold());
        EXPECT_EQ(Get<QLabel>(bold)->font().pointSizeF(), QApplication::font().pointSizeF());
    }
    EXPECT_EQ(Get<QWidget>("Option1_0")->font(), QApplication::font());
}

TEST_F(DecimalWindowTest, IsAFixedWindowWithoutMaximizeButton) {
    EXPECT_EQ(form->size(), QSize(form->Twips().Px(4200), form->Twips().Px(2760)));
    // Equal minimum and maximum sizes are what keep the user from resizing the window.
    EXPECT_EQ(form->minimumSize(), form->maximumSize());
    const Qt::WindowFlags flags = form->windowFlags();
    EXPECT_TRUE(flags.testFlag(Qt::WindowMinimizeButtonHint));
    EXPECT_TRUE(flags.testFlag(Qt::WindowCloseButtonHint));
    EXPECT_FALSE(flags.testFlag(Qt::WindowMaximizeButtonHint));
}

TEST_F(DecimalWindowTest, EachCustomBoxHoldsOneWideCharacter) {
    for (const char* name : {"CustomSave", "CustomSet"}) {
        const QLineEdit* box = Box(name);
        // W is among the widest Latin letters, so a box with room for it also holds the usual
        // separators.
        EXPECT_GE(TextRect(box).width(), box->fontMetrics().horizontalAdvance(QLatin1Char('W'))) << name;
        EXPECT_GE(TextRect(box).height(), box->fontMetrics().height()) << name;
    }
}

TEST_F(DecimalWindowTest, ASeparatorOfSeveralCharactersIsShownWhole) {
    // Changed after the window opened, so the window still holds ","; that is why it takes two
    // saves to bring the new text into both labels.
    regional.decimal = "<.>";
    Click("Command1"); // saves "," and rereads "<.>"
    Click("Command1"); // saves "<.>"
    for (const char* name : {"lblCurrent", "lblSaved"}) {
        SCOPED_TRACE(name);
        const QLabel* label = Get<QLabel>(name);
        EXPECT_EQ(label->text(), QStringLiteral("<.>"));
        EXPECT_GE(label->width(), label->sizeHint().width());
        // geometry() is in the parent's coordinates, as is the parent's rect(), so the two compare
        // directly.
        EXPECT_TRUE(label->parentWidget()->rect().contains(label->geometry()));
        // It may reach into the blank end of an option beside it, not into its text.
        for (const QRadioButton* option : label->parentWidget()->findChildren<QRadioButton*>()) {
            // An overlap of the rectangles alone is allowed. With an option's text ending at 70, a
            // label starting at 70 passes and one starting at 69 fails.
            if (option->geometry().intersects(label->geometry())) {
                EXPECT_LE(TextRight(option), label->x()) << option->objectName().toStdString();
            }
        }
    }
}

TEST_F(DecimalWindowTest, TheFocusOrderRunsThroughSaveThenSet) {
    QStringList order;
    const QWidget* start = Get<QWidget>("Option1_0");
    const QWidget* widget = start;
    do {
        // Tab itself stops only at the selected option of a group, so any focusable control counts.
        if (widget->focusPolicy() != Qt::NoFocus)
            order << widget->objectName();
        // The focus chain is a ring that also holds labels, frames and the window itself, hence
        // the filter on the focus policy. The limit of 20 names ends the loop should it not come
        // back to the start, and leaves room to show controls beyond the ten expected.
        widget = widget->nextInFocusChain();
    } while (widget != start && order.size() < 20);
    EXPECT_EQ(order, (QStringList{"Option1_0", "Option1_1", "CustomSave", "Command1", "Option2_0",
                                  "Option2_1", "Option2_2", "Option2_3", "CustomSet", "Command2"}));
}

TEST_F(DecimalWindowTest, FocusInACustomBoxSelectsItsCustomOption) {
    // Gives the Set group a selection that the focus in CustomSet has to replace later.
    Click("Option2_1");
    Click("CustomSave");
    EXPECT_TRUE(Option("Option1_1")->isChecked());
    EXPECT_FALSE(Option("Option1_0")->isChecked());

    Click("CustomSet");
    EXPECT_EQ(SelectedSetOptions(), QStringList{"Option2_3"});

    // Reaching a box by keyboard counts the same.
    Click("Option2_0");
    // The bound of ten presses keeps a broken tab order from hanging the test; the check after the
    // loop then reports where the focus stopped.
    for (int presses = 0; presses < 10 && FocusName() != QStringLiteral("CustomSet"); ++presses)
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    EXPECT_EQ(FocusName(), QStringLiteral("CustomSet"));
    EXPECT_EQ(SelectedSetOptions(), QStringList{"Option2_3"});
}

TEST_F(DecimalWindowTest, ChoosingACustomOptionMovesTheFocusIntoItsBox) {
    Click("Option1_1");
    EXPECT_EQ(FocusName(), QStringLiteral("CustomSave"));
    Click("Option2_3");
    EXPECT_EQ(FocusName(), QStringLiteral("CustomSet"));
    // An option without a box keeps the focus itself, so the jump belongs to the two Custom
    // options.
    Click("Option2_0");
    EXPECT_EQ(FocusName(), QStringLiteral("Option2_0"));
}

TEST_F(DecimalWindowTest, ACustomOptionToggledByAnAssistiveToolMovesTheFocusIntoItsBox) {
    // The option is toggled through its accessible action, so moving the focus must not depend on
    // a mouse click or a key press.
    ASSERT_TRUE(test::DoAccessibleAction(Option("Option2_3"), QAccessibleActionInterface::toggleAction()));
    EXPECT_EQ(FocusName(), QStringLiteral("CustomSet"));
    ASSERT_TRUE(test::DoAccessibleAction(Option("Option1_1"), QAccessibleActionInterface::toggleAction()));
    EXPECT_EQ(FocusName(), QStringLiteral("CustomSave"));
}

TEST_F(DecimalWindowTest, EveryControlHasANameAndTheTwoCustomsDifferentOnes) {
    test::ExpectEveryControlNamed(form.get());
    // Both options read "Custom" on screen, so their accessible names must tell saving from
    // setting. The names of the two labels include the value shown, "," for both at the start.
    const std::pair<const char*, const char*> names[] = {
        {"Option1_1", "Save a custom separator"}, {"CustomSave", "Custom separator to save"},
        {"Option2_3", "Set a custom separator"},  {"CustomSet", "Custom separator to set"},
        {"lblCurrent", "Current separator ,"},    {"lblSaved", "Saved separator ,"},
    };
    for (const auto& [control, name] : names)
        EXPECT_EQ(test::AccessibleName(Get<QWidget>(control)), QString::fromLatin1(name)) << control;
}

TEST_F(DecimalWindowTest, WhereTheSeparatorIsDottrinsOwnTheWindowSaysSo) {
    for (const char* name : {"lblHeading", "Frame2", "Command2"})
        EXPECT_EQ(Get<QWidget>(name)->toolTip(), QString()) << name << ": the system keeps the separator";

    // Set between two windows, so the note is expected in one built with the path known. Whether a
    // window already open would take it up is not checked.
    regional.ownRecord = "/home/user/.config/Quorvel/decimal-separator";
    Open();
    const QString note =
        QStringLiteral("Dottrin keeps this separator in /home/user/.config/Quorvel/decimal-separator; "
                       "Set changes no setting of the system.");
    for (const char* name : {"lblHeading", "Frame2", "Command2"})
        EXPECT_EQ(Get<QWidget>(name)->toolTip(), note) << name;
}

TEST_F(DecimalWindowTest, InvalidCharacterEmptiesTheBoxAndPutsTheFocusInIt) {
    struct Case {
        const char* box;
        const char* command;
        QString typed;
    };
    // Both boxes are tried empty and with two characters. The box must let the second character
    // in: "ab" cut to "a" would be a valid separator and would be accepted.
    const Case cases[] = {
        {"CustomSave", "Command1", QString()},
        {"CustomSave", "Command1", QStringLiteral("ab")},
        {"CustomSet", "Command2", QString()},
        {"CustomSet", "Command2", QStringLiteral("..")},
    };
    // A cast to a reference throws if the store is of another class, so no null check is needed.
    auto& memory = dynamic_cast<MemorySettingsStore&>(*store);
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.box) + " \"" + c.typed.toStdString() + "\"");
        prompter.shown.clear();
        // Opening the window has already written to the store, so the comparison is with this
        // copy, not with an empty list.
        const auto storeWrites = memory.writes;
        Click(c.box);
        Type(c.typed);
        // The other frame's state must survive the refusal.
        const QStringList setOptions = SelectedSetOptions();
        // Read after the click into the box, which may itself have changed the selection. A
        // refusal does not refresh, so choices carry over from case to case: by the third, both
        // Custom options are selected.
        const bool customSave = Option("Option1_1")->isChecked();
        Click(c.command);

        EXPECT_EQ(prompter.shown, std::vector<Message>{kInvalid});
        EXPECT_EQ(Box(c.box)->text(), QString());
        EXPECT_EQ(FocusName(), QString::fromLatin1(c.box));
        EXPECT_EQ(SelectedSetOptions(), setOptions);
        EXPECT_EQ(Option("Option1_1")->isChecked(), customSave);
        EXPECT_EQ(memory.writes, storeWrites);
        EXPECT_TRUE(regional.writes.empty());
        EXPECT_EQ(Text("lblCurrent"), QStringLiteral(","));
    }
}

TEST_F(DecimalWindowTest, SaveRemembersACustomCharacterAndRefreshes) {
    Click("CustomSave");
    Type(QStringLiteral("\u00B7"));
    Click("CustomSet");
    // Leaves a text and a selected option in the Set frame. Save must not use them, yet the
    // refresh that follows has to clear them.
    QTest::keyClicks(Box("CustomSet"), QStringLiteral("x"));
    Click("Command1");
    EXPECT_TRUE(prompter.shown.empty());
    // The store holds UTF-8: U+00B7, typed as one character, becomes the two bytes C2 B7.
    EXPECT_EQ(store->Get("LocaleSettings", "Decimal", ""), "\xC2\xB7");
    ExpectRefreshed(",", QStringLiteral("\u00B7"));
    EXPECT_TRUE(regional.writes.empty());
}

TEST_F(DecimalWindowTest, SetDotThenRestoreSavedThroughTheButtons) {
    Click("Option2_0");
    Click("Command2");
    EXPECT_EQ(regional.decimal, ".");
    ExpectRefreshed(".", ",");

    // The refresh after the first Set cleared the selection, so an option has to be chosen again.
    Click("Option2_2");
    Click("Command2");
    EXPECT_EQ(regional.decimal, ",");
    ExpectRefreshed(",", ",");
}

TEST_F(DecimalWindowTest, SaveCurrentSettingAfterADotThenSetWithNothingSelected) {
    // Option2_1 is Comma, which is already in force, so after this Set the window still shows ","
    // as current.
    Click("Option2_1");
    Click("Command2");
    regional.decimal = ";"; // changed by someone else: Save takes what the window shows
    Click("Command1");
    EXPECT_EQ(store->Get("LocaleSettings", "Decimal", ""), ",");
    // Save stored the "," on show first and reread the system afterwards, so current is now ";"
    // while saved is still ",".
    ExpectRefreshed(";", ",");

    Click("Command2"); // no Set option selected: a dot
    EXPECT_EQ(regional.decimal, ".");
    ExpectRefreshed(".", ",");
}

TEST_F(DecimalWindowTest, ACustomCharacterIsSetThroughTheLocale) {
    // Choosing the option puts the focus into CustomSet, so Type needs no click on the box.
    Click("Option2_3");
    Type(QStringLiteral("\u060C"));
    Click("Command2");
    EXPECT_EQ(regional.decimal, "\xD8\x8C");
    ExpectRefreshed(QStringLiteral("\u060C"), ",");
}

TEST_F(DecimalWindowTest, ASetTheSystemRefusesIsToldAndTheSeparatorInForceShown) {
    regional.refusal = "Access denied";
    Click("Option2_0");
    Click("Command2");
    const Message why{"The decimal separator was not changed: Access denied.", "", MessageIcon::Error};
    EXPECT_EQ(prompter.shown, std::vector<Message>{why});
    // Here the refusal comes from the system, not from the check of a custom text, and the window
    // refreshes all the same: the selected Dot is cleared and the comma in force is shown.
    ExpectRefreshed(QStringLiteral(","), QStringLiteral(","));
}

TEST(DecimalWindowStoreTest, RemembersInTheSettingsFileAcrossRuns) {
    const test::TempDir folder;
    const QString ini = QString::fromStdString(folder / "Quorvel.ini");
    FakeRegionalSettings regional{"\xC2\xB7"};
    RecordingPrompter prompter;
    {
        // The block ends the first window and its store before the second store opens, so the
        // value has to come back through the file. The windows are not shown; constructing one is
        // enough to refresh and remember.
        QtSettingsStore store(ini);
        const DecimalWindow first(store, regional, prompter);
    }
    // Differs from the separator found by the first run, so a second run that failed to remember
    // would show "." as saved.
    regional.decimal = ".";
    QtSettingsStore store(ini);
    const DecimalWindow second(store, regional, prompter);
    EXPECT_EQ(second.findChild<QLabel*>("lblSaved")->text(), QStringLiteral("\u00B7"));
    EXPECT_EQ(second.findChild<QLabel*>("lblCurrent")->text(), QStringLiteral("."));
    EXPECT_EQ(store.Get("LocaleSettings", "Flag", ""), "1");
}

} // namespace
} // namespace quorvel
