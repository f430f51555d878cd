// The Preferences dialog: what it shows, OK and Cancel, and what a save then writes.
#include <QDialog>
#include <QPointer>
#include <set>

#include "model/read_file.h"
#include "tests/ui/ui_fixture.h"
#include "ui/prefs_dialog.h"
#include "ui/window_layout.h"

namespace quorvel::test {
namespace {

// Drives the dialog as a user would, by menu, mouse and keys, and checks a choice in the places it
// can land: the radio buttons, the globals in window->State(), the SaveOptions group of the ini
// file and the version of a saved model. OpenPrefs yields the visible dialog, and the other dialog
// helpers look up its children by object name, so each test first asserts that the pointer is not
// null. A test that starts from stored values sets them in store and calls Restart before it opens
// the dialog.
class PrefsDialogTest : public WindowTest {
protected:
    // File > Preferences, and the dialog it brings up.
    PrefsDialog* OpenPrefs() {
        Trigger(QStringLiteral("menuPrefs"));
        // A closed dialog can stay among the top-level widgets until its deletion runs, so the
        // type alone is not enough: it must also be visible.
        for (QWidget* widget : QApplication::topLevelWidgets())
            if (auto* prefs = qobject_cast<PrefsDialog*>(widget); prefs != nullptr && prefs->isVisible())
                return prefs;
        ADD_FAILURE() << "no Preferences dialog";
        return nullptr;
    }
    // ASSERT_* works only in functions returning void, so a wrong name is recorded with EXPECT_NE
    // and null still goes back to the caller, which dereferences it.
    static QRadioButton* In(PrefsDialog* prefs, const QString& name) {
        auto* option = prefs->findChild<QRadioButton*>(name);
        EXPECT_NE(option, nullptr) << name.toStdString();
        return option;
    }
    // QAbstractButton covers the radio options as well as cmdOkay and cmdCancel. A failed
    // ASSERT_NE leaves only this helper; the calling test runs on.
    static void ClickIn(PrefsDialog* prefs, const QString& name) {
        auto* button = prefs->findChild<QAbstractButton*>(name);
        ASSERT_NE(button, nullptr) << name.toStdString();
        QTest::mouseClick(button, Qt::LeftButton);
    }
    // Checked options count even while their frame is hidden, so optBump_1 appears in the defaults
    // although Frame3 is not shown. Sorting lets the tests list names alphabetically, whatever
    // order findChildren gives.
    static std::vector<std::string> Selected(PrefsDialog* prefs) {
        std::vector<std::string> names;
        for (const QRadioButton* option : prefs->findChildren<QRadioButton*>())
            if (option->isChecked())
                names.push_back(option->objectName().toStdString());
        std::sort(names.begin(), names.end());
        return names;
    }
    // isVisible is also false when a parent is hidden, so this tells something about the frame
    // only while the dialog is open.
    static bool BumpShown(PrefsDialog* prefs) {
        return prefs->findChild<QWidget*>(QStringLiteral("Frame3"))->isVisible();
    }
    // Reads through a new store object on the same ini file. The fallback "absent" tells a key
    // that was never written from any stored number.
    std::string Stored(const char* key) const {
        return QtSettingsStore(QString::fromStdString(iniPath)).Get("SaveOptions", key, "absent");
    }
};

using Names = std::vector<std::string>;

TEST_F(PrefsDialogTest, ShowsTheDefaultsOnAnEmptyStore) {
    PrefsDialog* prefs = OpenPrefs();
    ASSERT_NE(prefs, nullptr);
    EXPECT_EQ(prefs->windowTitle(), QStringLiteral("Save Preferences"));
    EXPECT_TRUE(prefs->windowFlags().testFlag(Qt::Tool));
    EXPECT_FALSE(prefs->isModal());
    EXPECT_EQ(prefs->size(), QSize(prefs->Twips().Px(4275), prefs->Twips().Px(PrefsDialog::kHeight)));
    EXPECT_EQ(Selected(prefs), (Names{"optBump_1", "optFaceType_1", "optVersion_4"}));
    EXPECT_FALSE(BumpShown(prefs));
    EXPECT_FALSE(In(prefs, QStringLiteral("optVersion_1"))->isEnabled());
    const Names captions{"Bin", "v2", "v3", "v4", "v4a"};
    // Option names count from 1 and captions from 0: optVersion_4 is compared with captions[3],
    // "v4".
    for (int i = 1; i <= 5; ++i)
        EXPECT_EQ(In(prefs, QStringLiteral("optVersion_%1").arg(i))->text().remove(QLatin1Char('&')).toStdString(),
                  captions[static_cast<std::size_t>(i - 1)]); // as shown, its access key underlined
}

TEST_F(PrefsDialogTest, OnlyV4aShowsTheBumpOptionsAndOkStoresThemAnyway) {
    PrefsDialog* prefs = OpenPrefs();
    ASSERT_NE(prefs, nullptr);
    ClickIn(prefs, QStringLiteral("optVersion_5"));
    EXPECT_TRUE(BumpShown(prefs));
    // The bump choice has to be clicked while optVersion_5 is selected, since the next click hides
    // its frame.
    ClickIn(prefs, QStringLiteral("optBump_0"));
    ClickIn(prefs, QStringLiteral("optVersion_3"));
    EXPECT_FALSE(BumpShown(prefs));
    EXPECT_TRUE(In(prefs, QStringLiteral("optBump_0"))->isChecked()) << "the hidden choice stays";
    ClickIn(prefs, QStringLiteral("optFaceType_0"));

    const QPointer<PrefsDialog> open(prefs);
    ClickIn(prefs, QStringLiteral("cmdOkay"));
    // Deferred deletions normally wait for the event loop, so they are flushed here. The QPointer
    // turns null if the dialog was deleted, which keeps the next check from touching a dangling
    // pointer.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(open.isNull() || !open->isVisible()) << "OK closes the dialog";
    EXPECT_EQ(Stored("Version"), "3");
    EXPECT_EQ(Stored("Bump"), "0");
    EXPECT_EQ(Stored("FaceType"), "0");
    EXPECT_EQ(window->State().gVersion, OutputVersion::V3);
    EXPECT_EQ(window->State().gBump, BumpNaming::WithBump);
    EXPECT_EQ(window->State().gFaceType, FaceType::Normalized);
}

TEST_F(PrefsDialogTest, AStoredV4aShowsTheBumpOptionsAtOnce) {
    store->Set("SaveOptions", "Version", "5");
    store->Set("SaveOptions", "Bump", "0");
    store->Set("SaveOptions", "FaceType", "0");
    Restart();
    PrefsDialog* prefs = OpenPrefs();
    ASSERT_NE(prefs, nullptr);
    EXPECT_TRUE(BumpShown(prefs));
    EXPECT_EQ(Selected(prefs), (Names{"optBump_0", "optFaceType_0", "optVersion_5"}));
}

TEST_F(PrefsDialogTest, CancelChangesNeitherGlobalsNorStore) {
    PrefsDialog* prefs = OpenPrefs();
    ASSERT_NE(prefs, nullptr);
    ClickIn(prefs, QStringLiteral("optVersion_2"));
    ClickIn(prefs, QStringLiteral("optFaceType_0"));
    ClickIn(prefs, QStringLiteral("cmdCancel"));
    EXPECT_EQ(Stored("Version"), "absent");
    EXPECT_EQ(Stored("FaceType"), "absent");
    EXPECT_EQ(window->State().gVersion, OutputVersion::V4);
    EXPECT_EQ(window->State().gFaceType, FaceType::Unchanged);

    // A second opening must start from the unchanged globals, not from the options clicked before
    // the Cancel.
    prefs = OpenPrefs();
    ASSERT_NE(prefs, nullptr);
    EXPECT_EQ(Selected(prefs), (Names{"optBump_1", "optFaceType_1", "optVersion_4"}));
}

TEST_F(PrefsDialogTest, AStoredBinStaysUnlessAnotherVersionIsChosen) {
    store->Set("SaveOptions", "Version", "1");
    Restart();
    PrefsDialog* prefs = OpenPrefs();
    ASSERT_NE(prefs, nullptr);
    // optVersion_1 is disabled for clicking, yet a stored "1" still checks it, and OK writes the
    // same value back.
    EXPECT_TRUE(In(prefs, QStringLiteral("optVersion_1"))->isChecked());
    ClickIn(prefs, QStringLiteral("cmdOkay"));
    EXPECT_EQ(Stored("Version"), "1");
    EXPECT_EQ(window->State().gVersion, OutputVersion::Bin);
}

TEST_F(PrefsDialogTest, OkAppliesToTheNextSave) {
    const std::string path = Model("barrel.smf", {{"Body", 4, 1, 2}});
    OpenIn(QStringLiteral("cmdFormat_0"), path);
    PrefsDialog* prefs = OpenPrefs();
    ASSERT_NE(prefs, nullptr);
    ClickIn(prefs, QStringLiteral("optVersion_5"));
    ClickIn(prefs, QStringLiteral("cmdOkay"));
    // The model was opened before the preference changed, so version 5 in the copy shows that the
    // choice is read at the save.
    Click(QStringLiteral("cmdFormat_1"));
    const ReadResult copy = ReadModelFile(dir / "Newbarrel.smf");
    ASSERT_TRUE(copy.ok()) << copy.fault;
    EXPECT_EQ(copy.model.version, 5);

    prefs = OpenPrefs();
    ASSERT_NE(prefs, nullptr);
    ClickIn(prefs, QStringLiteral("optVersion_2"));
    ClickIn(prefs, QStringLiteral("cmdOkay"));
    // Newbarrel.smf exists from the first save, so this one asks before writing, and the answer
    // has to be queued before the click.
    prompter.answers = {0}; // Replace the first copy
    Click(QStringLiteral("cmdFormat_1"));
    const ReadResult again = ReadModelFile(dir / "Newbarrel.smf");
    ASSERT_TRUE(again.ok()) << again.fault;
    EXPECT_EQ(again.model.version, 2);
    EXPECT_EQ(Stored("Version"), "2");
}

TEST_F(PrefsDialogTest, OpensOnTheCheckedVersionAndArrowKeysMoveTheChoice) {
    const struct {
        const char* stored;
        std::vector<int> keys;
        const char* focus; // and checked, as in any radio group
    } cases[] = {
        {"4", {}, "optVersion_4"},
        {"2", {}, "optVersion_2"},
        {"4", {Qt::Key_Down}, "optVersion_5"},
        {"3", {Qt::Key_Up}, "optVersion_2"},
        // "Bin" cannot be chosen: the choice stays where it is.
        {"2", {Qt::Key_Up}, "optVersion_2"},
        {"5", {Qt::Key_Up, Qt::Key_Up}, "optVersion_3"},
    };
    // Restarting for each case makes the dialog start from that case's stored version, not from
    // where the previous keys left it.
    for (const auto& c : cases) {
        store->Set("SaveOptions", "Version", c.stored);
        Restart();
        PrefsDialog* prefs = OpenPrefs();
        ASSERT_NE(prefs, nullptr);
        // Keys go to the window that is active, as they do on a desktop.
        prefs->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(prefs, kWindowSystemMilliseconds));
        // The focus moves with the choice, so the target is looked up anew for each key: from "5",
        // the first Up goes to optVersion_5 and the second to optVersion_4, ending on
        // optVersion_3.
        for (const int key : c.keys)
            QTest::keyClick(prefs->focusWidget(), static_cast<Qt::Key>(key));
        ASSERT_NE(prefs->focusWidget(), nullptr) << c.stored;
        EXPECT_EQ(prefs->focusWidget()->objectName().toStdString(), c.focus) << c.stored;
        EXPECT_TRUE(In(prefs, QString::fromLatin1(c.focus))->isChecked()) << c.stored;
        prefs->close();
    }
}

TEST_F(PrefsDialogTest, EveryOptionHasItsOwnAccessKey) {
    PrefsDialog* prefs = OpenPrefs();
    ASSERT_NE(prefs, nullptr);
    // One set serves all the radio groups, so a key shared between a version and a bump option
    // fails too.
    std::set<QChar> keys;
    for (QRadioButton* button : prefs->findChildren<QRadioButton*>()) {
        const QString text = button->text();
        const qsizetype amp = text.indexOf(QLatin1Char('&'));
        ASSERT_GE(amp, 0) << button->objectName().toStdString() << " has no access key";
        // Access keys ignore case, hence toLower; insert gives false in second when the letter is
        // already taken.
        EXPECT_TRUE(keys.insert(text.at(amp + 1).toLower()).second)
            << button->objectName().toStdString() << " shares its key";
    }
}

} // namespace
} // namespace quorvel::test
