// What tells the user where they are and what Save will do: the title, the File menu's Open,
// Save and Open Recent, the Save buttons' tooltips and the status line.
#include <QDesktopServices>
#include <QDir>
#include <QMenu>
#include <QMessageBox>
#include <QTimer>
#include <QStatusBar>
#include <QUrl>
#include <set>
#include <tuple>

#include "platform/qt_prompter.h"
#include "tests/ui/ui_fixture.h"
#include "ui/prefs_dialog.h"

namespace quorvel::test {
namespace {

// Takes the URLs that the desktop would open, so that no file manager starts.
class UrlCatcher final : public QObject {
    Q_OBJECT
public:
    UrlCatcher() { QDesktopServices::setUrlHandler(QStringLiteral("file"), this, "Open"); }
    ~UrlCatcher() override { QDesktopServices::unsetUrlHandler(QStringLiteral("file")); }
    Q_INVOKABLE void Open(const QUrl& url) { opened.push_back(url); }
    std::vector<QUrl> opened;
};

const std::vector<PartShape> kOnePart{{"body", 3, 1, 1}};
const std::vector<PartShape> kAnimated{{"body", 3, 4, 1}};

class WorkflowTest : public WindowTest {
protected:
    std::string Title() const { return window->windowTitle().toStdString(); }
    std::string StatusLine() const { return Label(QStringLiteral("lblStatusLine"))->text().toStdString(); }
    void Mode(int mode) const { Trigger(QStringLiteral("menuMode_%1").arg(mode)); }
    // File > Preferences, a version and a face type chosen, OK.
    void ChoosePrefs(int version, int faceType) {
        Trigger(QStringLiteral("menuPrefs"));
        PrefsDialog* prefs = nullptr;
        for (QWidget* widget : QApplication::topLevelWidgets())
            if (auto* shown = qobject_cast<PrefsDialog*>(widget); shown != nullptr && shown->isVisible())
                prefs = shown;
        ASSERT_NE(prefs, nullptr);
        for (const QString& name : {QStringLiteral("optVersion_%1").arg(version),
                                    QStringLiteral("optFaceType_%1").arg(faceType), QStringLiteral("cmdOkay")})
            QTest::mouseClick(prefs->findChild<QAbstractButton*>(name), Qt::LeftButton);
    }
    std::vector<std::string> RecentCaptions() const {
        std::vector<std::string> captions;
        for (const QAction* item : Find<QMenu>(QStringLiteral("menuRecent"))->actions())
            if (item->objectName().startsWith(QStringLiteral("menuRecent_")))
                captions.push_back(item->text().toStdString());
        return captions;
    }
};

const std::array<const char*, kModes> kSaveButtons{"cmdFormat_1", "cmdRip_1", "cmdAni_5", "cmdStrip_1",
                                                   "cmdMerge_3"};

TEST_F(WorkflowTest, TheTitleNamesTheFileOfTheCurrentPanel) {
    EXPECT_EQ(Title(), "Quorvel");
    OpenIn(QStringLiteral("cmdFormat_0"), Model("robot.smf", kOnePart));
    EXPECT_EQ(Title(), "robot.smf - Quorvel");
    // Another panel, another file: none yet in Ani-rip (the open above reset it).
    Mode(1);
    EXPECT_EQ(Title(), "Quorvel");
    OpenIn(QStringLiteral("cmdRip_0"), Model("walk.smf", kAnimated));
    EXPECT_EQ(Title(), "walk.smf - Quorvel");
    // A model Ani-rip turns down shows no file, and the title says none.
    OpenIn(QStringLiteral("cmdRip_0"), Model("still.smf", kOnePart));
    TakeMessages();
    EXPECT_EQ(Title(), "Quorvel");

    // A list is named by the file it will be saved as, once it holds files.
    Mode(2);
    EXPECT_EQ(Title(), "Quorvel");
    AddTo(QStringLiteral("cmdAni_0"), {Model("a.smf", kOnePart), Model("b.smf", kOnePart)});
    EXPECT_EQ(Title(), "NewFile.SMF - Quorvel");
    Type(QStringLiteral("txtAni"), QStringLiteral("run cycle"));
    EXPECT_EQ(Title(), "runcycle.SMF - Quorvel");
    Type(QStringLiteral("txtAni"), QString());
    EXPECT_EQ(Title(), "Quorvel");
    Type(QStringLiteral("txtAni"), QStringLiteral("run"));
    Mode(0);
    EXPECT_EQ(Title(), "Quorvel") << "the list's Add reset the Format panel";
    Mode(2);
    EXPECT_EQ(Title(), "run.SMF - Quorvel");
    Trigger(QStringLiteral("menuClose"));
    EXPECT_EQ(Title(), "Quorvel");
}

TEST_F(WorkflowTest, FileOpenAndSaveActOnTheCurrentPanel) {
    EXPECT_EQ(Action(QStringLiteral("menuOpen"))->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_O));
    EXPECT_EQ(Action(QStringLiteral("menuSave"))->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_S));
    const std::vector<QString> file{QStringLiteral("menuOpen"), QStringLiteral("menuRecentTitle"),
                                    QStringLiteral("menuSave")};
    const QList<QAction*> items = Find<QMenu>(QStringLiteral("menuFile"))->actions();
    ASSERT_GE(items.size(), 3);
    for (std::size_t i = 0; i < file.size(); ++i)
        EXPECT_EQ(items[static_cast<qsizetype>(i)]->objectName().toStdString(), file[i].toStdString());

    const std::string robot = Model("robot.smf", kOnePart);
    chooser.answers.push_back({robot});
    Trigger(QStringLiteral("menuOpen"));
    EXPECT_EQ(Label(QStringLiteral("lblStats_0"))->text().toStdString(), "robot.smf");
    Trigger(QStringLiteral("menuSave"));
    EXPECT_EQ(TakeMessages(), Messages({{"Saved as : Newrobot.smf !", kTitleDone}}));

    // In a list panel they are its Add and its Save.
    Mode(4);
    chooser.answers.push_back({robot, Model("arm.smf", kOnePart)});
    Trigger(QStringLiteral("menuOpen"));
    EXPECT_EQ(Rows(QStringLiteral("ListMerge")), (std::vector<std::string>{"robot.smf", "arm.smf"}));
    Trigger(QStringLiteral("menuSave"));
    EXPECT_EQ(TakeMessages(), Messages({{"File Saved as : NewFile.SMF !", kTitleDone}}));
}

TEST_F(WorkflowTest, SaveButtonsAndTheStatusLineTellWhatSaveWrites) {
    auto expectEverywhere = [&](const QString& tip, const QString& status) {
        for (const char* name : kSaveButtons) {
            const auto* button = Find<QAbstractButton>(QString::fromLatin1(name));
            EXPECT_EQ(button->text().toStdString(), "&Save") << name; // "Save", S underlined
            EXPECT_EQ(button->toolTip().toStdString(), tip.toStdString()) << name;
            EXPECT_EQ(button->accessibleDescription().toStdString(), tip.toStdString()) << name;
        }
        EXPECT_EQ(StatusLine(), status.toStdString());
    };
    expectEverywhere(QStringLiteral("Saves as SMF v4 (Preferences)"), QStringLiteral("Output: SMF v4, unchanged faces"));
    ChoosePrefs(5, 0);
    expectEverywhere(QStringLiteral("Saves as SMF v4a (Preferences)"),
                     QStringLiteral("Output: SMF v4a, normalised faces"));
    // The next start reads the stored choice.
    Restart();
    expectEverywhere(QStringLiteral("Saves as SMF v4a (Preferences)"),
                     QStringLiteral("Output: SMF v4a, normalised faces"));
}

TEST_F(WorkflowTest, AfterASaveTheStatusLineTellsWhatWasWrittenAndLinksTheFolder) {
    UrlCatcher catcher;
    const std::string model = Model("walk/robot.smf", kAnimated);
    const QString folder = QString::fromStdString((dir.path() / "walk").string());
    Mode(1);
    OpenIn(QStringLiteral("cmdRip_0"), model);
    Click(QStringLiteral("optRip_1"));
    Click(QStringLiteral("cmdRip_1"));
    EXPECT_EQ(TakeMessages(), Messages({{"Last File Saved : NewFile04.smf !", kTitleDone}}));
    QLabel* line = Label(QStringLiteral("lblStatusLine"));
    const QString link = QUrl::fromLocalFile(folder).toString();
    // The folder whole where the line holds it (a Windows temporary folder is longer); else
    // its start and end around the ellipsis, as below.
    const QString head = QStringLiteral("Saved 4 files in <a href=\"%1\">").arg(link);
    if (line->text().contains(QChar(0x2026))) {
        EXPECT_TRUE(line->text().startsWith(head + folder.left(3))) << StatusLine();
        EXPECT_TRUE(line->text().endsWith(folder.right(4) + QStringLiteral("</a>"))) << StatusLine();
    } else {
        EXPECT_EQ(StatusLine(), (head + folder + QStringLiteral("</a>")).toStdString());
    }
    EXPECT_EQ(line->toolTip().toStdString(), folder.toStdString());
    emit line->linkActivated(link);
    ASSERT_EQ(catcher.opened.size(), 1U);
    EXPECT_EQ(QDir::toNativeSeparators(catcher.opened.front().toLocalFile()).toStdString(), folder.toStdString());

    // One file is named, and a folder too long for the line is shortened in its middle, the
    // link and the tooltip whole; new Preferences say again what the next save writes.
    Pick(QStringLiteral("ComboRip"), 1);
    Type(QStringLiteral("txtRip"), QStringLiteral("a frame of the walk cycle.smf"));
    Click(QStringLiteral("cmdRip_1"));
    TakeMessages();
    const QString said = QStringLiteral("Saved aframeofthewalkcycle.smf in <a href=\"%1\">").arg(link);
    EXPECT_TRUE(line->text().startsWith(said)) << StatusLine();
    EXPECT_TRUE(line->text().contains(QChar(0x2026))) << StatusLine();
    EXPECT_LE(line->sizeHint().width(), line->width());
    EXPECT_EQ(line->toolTip().toStdString(), folder.toStdString());
    ChoosePrefs(3, 1);
    EXPECT_EQ(StatusLine(), "Output: SMF v3, unchanged faces");
}

TEST_F(WorkflowTest, OpenRecentListsTheLastFilesAndOpensThemInTheCurrentPanel) {
    EXPECT_EQ(RecentCaptions(), std::vector<std::string>{});
    EXPECT_FALSE(Action(QStringLiteral("menuClearRecent"))->isEnabled());
    const std::string robot = Model("robot.smf", kOnePart);
    const std::string walk = Model("walk.smf", kAnimated);
    OpenIn(QStringLiteral("cmdFormat_0"), robot);
    Mode(2);
    AddTo(QStringLiteral("cmdAni_0"), {walk, robot});
    EXPECT_EQ(RecentCaptions(), (std::vector<std::string>{"&1 " + walk, "&2 " + robot}));

    // Kept over a restart, and opened where the user is now: the Format panel, then a list.
    Restart();
    EXPECT_EQ(RecentCaptions(), (std::vector<std::string>{"&1 " + walk, "&2 " + robot}));
    Mode(0);
    Trigger(QStringLiteral("menuRecent_1"));
    EXPECT_EQ(Title(), "robot.smf - Quorvel");
    EXPECT_EQ(RecentCaptions(), (std::vector<std::string>{"&1 " + robot, "&2 " + walk}));
    Mode(4);
    Trigger(QStringLiteral("menuRecent_1"));
    EXPECT_EQ(Rows(QStringLiteral("ListMerge")), std::vector<std::string>{"walk.smf"});
    EXPECT_TRUE(TakeMessages().empty());

    // A file gone since is said to be gone and leaves the list.
    std::filesystem::remove(robot);
    Mode(0);
    Trigger(QStringLiteral("menuRecent_1"));
    EXPECT_EQ(TakeMessages(), Messages({{"File cannot be opened\r\nNo such file or directory\r\n" + robot,
                                         kTitleReadError}}));
    EXPECT_EQ(RecentCaptions(), std::vector<std::string>{"&1 " + walk});

    Trigger(QStringLiteral("menuClearRecent"));
    EXPECT_EQ(RecentCaptions(), std::vector<std::string>{});
    Restart();
    EXPECT_EQ(RecentCaptions(), std::vector<std::string>{});
}

TEST_F(WorkflowTest, TheOpenDialogsStartWhereTheLastFileWasOpenedWithTheRecentFoldersBeside) {
    const std::string robot = Model("walk/robot.smf", kOnePart);
    const std::string run = Model("run/run.smf", kAnimated);
    const std::string walkFolder = (dir.path() / "walk").string();
    const std::string runFolder = (dir.path() / "run").string();
    const auto cancelledIn = [this](const QString& button) {
        chooser.answers.push_back({});
        Click(button);
        return chooser.asked.back();
    };
    EXPECT_EQ(cancelledIn(QStringLiteral("cmdFormat_0")).folder, "") << "none stored yet: the current folder";
    OpenIn(QStringLiteral("cmdFormat_0"), robot);
    FileFilter asked = cancelledIn(QStringLiteral("cmdFormat_0"));
    EXPECT_EQ(asked.folder, walkFolder);
    EXPECT_EQ(asked.recentFolders, std::vector<std::string>{walkFolder});

    // Over a restart, and for every open-file dialog: a list's Add, the fixer's Open.
    Mode(2);
    AddTo(QStringLiteral("cmdAni_0"), {run, robot});
    Restart();
    asked = cancelledIn(QStringLiteral("cmdFormat_0"));
    EXPECT_EQ(asked.folder, runFolder);
    EXPECT_EQ(asked.recentFolders, (std::vector<std::string>{runFolder, walkFolder}));
    Trigger(QStringLiteral("menuFix"));
    QWidget* fixer = nullptr;
    for (QWidget* widget : QApplication::topLevelWidgets())
        if (widget->objectName() == QStringLiteral("formFix") && widget->isVisible())
            fixer = widget;
    ASSERT_NE(fixer, nullptr);
    chooser.answers.push_back({robot});
    QTest::mouseClick(fixer->findChild<QAbstractButton*>(QStringLiteral("Command1")), Qt::LeftButton);
    EXPECT_EQ(chooser.asked.back().folder, runFolder);
    fixer->close();
    EXPECT_EQ(cancelledIn(QStringLiteral("cmdFormat_0")).folder, walkFolder) << "where the fixer's file was";

    // Opened from Open Recent: the outputs go beside it, and the next dialog starts there.
    Trigger(QStringLiteral("menuRecent_0")); // run.smf, the newest opened in a panel
    EXPECT_EQ(cancelledIn(QStringLiteral("cmdFormat_0")).folder, runFolder);
}

TEST_F(WorkflowTest, AMessageBoxIsWideEnoughForItsTitle) {
    QtPrompter boxes(window.get(), QStringLiteral("Quorvel"));
    for (const char* title : {kTitleDone, kTitleNotSaved, kTitleReadError, kTitleNote}) {
        int width = 0;
        int needed = 0;
        // Looked at once it is up, and closed: exec returns then.
        QTimer::singleShot(0, window.get(), [&] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            ASSERT_NE(box, nullptr);
            width = box->width();
            needed = TitleRoom(box->windowTitle(), box->font());
            box->accept();
        });
        boxes.Show(Message{"!", title, MessageIcon::Exclamation});
        EXPECT_GT(needed, 0) << title;
        EXPECT_GE(width, needed) << title;
    }
}

TEST_F(WorkflowTest, EveryPanelButtonAndOptionHasItsOwnAccessKey) {
    // The menu bar's keys: a button's may not shadow them.
    const std::set<QChar> menus{QLatin1Char('f'), QLatin1Char('v'), QLatin1Char('m'), QLatin1Char('h')};
    for (int mode = 0; mode < kModes; ++mode) {
        std::set<QChar> keys = menus;
        for (const QAbstractButton* button : Panel(mode)->findChildren<QAbstractButton*>()) {
            const QString text = button->text();
            if (text == QStringLiteral("..."))
                continue; // reached by Ctrl+O, and named for a screen reader
            const qsizetype amp = text.indexOf(QLatin1Char('&'));
            ASSERT_GE(amp, 0) << button->objectName().toStdString() << " has no access key";
            EXPECT_TRUE(keys.insert(text.at(amp + 1).toLower()).second)
                << button->objectName().toStdString() << " shares its key";
        }
    }
}

TEST_F(WorkflowTest, TheNameBoxUnderEachListHasALabelAndTheSameTabPlace) {
    for (const auto& [mode, list, box, label, buttons] :
         {std::tuple{2, "ListAni", "txtAni", "lblAni", 5}, std::tuple{4, "ListMerge", "txtMerge", "lblMerge", 3}}) {
        Mode(mode);
        QLabel* caption = Label(QString::fromLatin1(label));
        EXPECT_EQ(caption->buddy(), Text(QString::fromLatin1(box))) << label;
        EXPECT_EQ(caption->text().toStdString(), "&Base Name");
        EXPECT_LE(List(QString::fromLatin1(list))->geometry().bottom(), caption->geometry().top()) << label;
        EXPECT_LE(caption->geometry().bottom(), Text(QString::fromLatin1(box))->geometry().top()) << label;
        // After the list and the buttons beside it, before Save, in both panels.
        QWidget* widget = List(QString::fromLatin1(list));
        for (int i = 0; i < buttons + 1; ++i) { // the buttons, then the box
            do
                widget = widget->nextInFocusChain();
            while ((widget->focusPolicy() & Qt::TabFocus) == 0);
        }
        EXPECT_EQ(widget->objectName().toStdString(), box) << label;
    }
}

TEST_F(WorkflowTest, TheTextFieldsOfTheEditableListsAreNamedAsTheirLabels) {
    for (const auto& [combo, label] : {std::pair{"ComboRip", "lblRip_1"}, std::pair{"ComboStrip", "lblStrip_1"}}) {
        const QLineEdit* field = Combo(QString::fromLatin1(combo))->lineEdit();
        ASSERT_NE(field, nullptr) << combo;
        EXPECT_EQ(field->accessibleName().toStdString(), Label(QString::fromLatin1(label))->text().toStdString());
        EXPECT_FALSE(field->accessibleName().isEmpty()) << combo;
    }
}

TEST_F(WorkflowTest, ARefusedSaveLeavesTheStatusLineAsItWas) {
    Click(QStringLiteral("cmdFormat_1"));
    EXPECT_EQ(TakeMessages().size(), 1U);
    EXPECT_EQ(StatusLine(), "Output: SMF v4, unchanged faces");
}

} // namespace
} // namespace quorvel::test

#include "workflow_test.moc"
