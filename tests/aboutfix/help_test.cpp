// Help > Contents: the help window on a folder of pages, and silence when there are none.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QKeySequence>
#include <QRegularExpression>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpression>
#include <QTest>
#include <QTextBrowser>
#include <QTextCursor>
#include <QTextDocument>
#include <QUrl>

#include <filesystem>

#include "tests/aboutfix/widget_lookup.h"
#include "tests/support/access_check.h"
#include "tests/support/test_support.h"
#include "ui/help.h"

namespace quorvel::test {
namespace {

namespace fs = std::filesystem;

// Goes through the path's narrow string, which fromStdString reads as UTF-8.
QString Q(const fs::path& path) {
    return QString::fromStdString(path.string());
}

// Builds the whole URL that the browser's source() is compared with for equality, so the folder
// given here has to be the one the test handed to ShowHelpContents or ShowHelpTopic.
QUrl PageUrl(const fs::path& folder, const char* page) {
    return QUrl::fromLocalFile(Q(folder / page));
}

// Gives each test its own main window and a folder of two pages, the overview with one link to the
// fixer page. The tests open the help window on that folder and reach it afterwards by its object
// name through OpenWindow, since the calls that show it return only a bool.
class HelpTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The main window is really shown, because HelpMissing later checks that it is still
        // visible and enabled.
        mainWindow.resize(200, 100);
        mainWindow.show();
        // Several tests lean on this wording: ClickLink looks for "the fixer", and the first test
        // expects "See the fixer." once the tags are gone.
        WriteBytes(help / "00overview.html",
                   "<html><head><title>Overview</title></head><body><h1>Overview</h1>"
                   "<p>See <a href=\"fixer.html\">the fixer</a>.</p></body></html>");
        WriteBytes(help / "fixer.html", "<html><body><h1>Fixer page</h1></body></html>");
    }

    // Runs before the members are destroyed, so the help window goes while the main window and the
    // pages still exist. OpenWindow returns visible windows only, so one that a test has closed is
    // left alone here.
    void TearDown() override {
        if (QWidget* window = OpenWindow("helpWindow"))
            delete window;
    }

    // Looks the window up afresh on each call, so it also serves after a window was closed and
    // another opened. The help window has to be open: Find calls findChild on whatever it is
    // given.
    QTextBrowser* Browser() const { return Find<QTextBrowser>(OpenWindow("helpWindow"), "helpBrowser"); }

    // Clicks the link whose text is given, where it is drawn.
    void ClickLink(const QString& text) {
        QTextBrowser* browser = Browser();
        // find returns a cursor that selects the text, or a null one when it is not there. The
        // assertion then leaves only this helper, and the calling test goes on.
        const QTextCursor found = browser->document()->find(text);
        ASSERT_FALSE(found.isNull()) << text.toStdString();
        QTextCursor inside(browser->document());
        // The start of the selection lies on the link's edge, before its first letter. One further
        // on is inside it, for "the fixer" between the t and the h, so the click cannot land on
        // the text before the link.
        inside.setPosition(found.selectionStart() + 1);
        // cursorRect is in the viewport's coordinates, so the click has to go to the viewport and
        // not to the browser. Nothing scrolls here: the link must already be in view.
        QTest::mouseClick(browser->viewport(), Qt::LeftButton, {}, browser->cursorRect(inside).center());
    }

    // With no position given the click falls on the middle of the button. A wrong name makes Find
    // throw, which fails the test.
    void Press(const char* button) {
        QTest::mouseClick(Find<QPushButton>(OpenWindow("helpWindow"), button), Qt::LeftButton);
    }

    QWidget mainWindow;
    TempDir help;
};

TEST_F(HelpTest, OpensTheOverviewInTheHelpWindow) {
    ASSERT_TRUE(ShowHelpContents(&mainWindow, Q(help.path())));

    QWidget* window = OpenWindow("helpWindow");
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->windowTitle(), "Quorvel Help");
    EXPECT_FALSE(window->isModal());
    EXPECT_EQ(Browser()->source(), PageUrl(help.path(), "00overview.html"));
    // toPlainText drops the markup, so the sentence with its link reads as one plain run of text.
    EXPECT_TRUE(Browser()->toPlainText().contains("See the fixer."))
        << Browser()->toPlainText().toStdString();
    // Together with isModal above this shows that the program can still be used while help is
    // open.
    EXPECT_TRUE(mainWindow.isEnabled());
}

TEST_F(HelpTest, LinksLeadToOtherPagesAndBackForwardAndHomeReturn) {
    ASSERT_TRUE(ShowHelpContents(&mainWindow, Q(help.path())));
    QWidget* window = OpenWindow("helpWindow");
    // Opening the first page must not count as a step in the history, so both buttons start
    // disabled.
    EXPECT_FALSE(Find<QPushButton>(window, "helpBack")->isEnabled());
    EXPECT_FALSE(Find<QPushButton>(window, "helpForward")->isEnabled());

    ClickLink("the fixer");
    EXPECT_EQ(Browser()->source(), PageUrl(help.path(), "fixer.html"));
    EXPECT_TRUE(Browser()->toPlainText().contains("Fixer page"));
    EXPECT_TRUE(Find<QPushButton>(window, "helpBack")->isEnabled());

    // The history runs overview, fixer, back to the overview, forward to the fixer. Each step
    // needs the one before: Forward has somewhere to go only once Back was pressed.
    Press("helpBack");
    EXPECT_EQ(Browser()->source(), PageUrl(help.path(), "00overview.html"));
    EXPECT_TRUE(Find<QPushButton>(window, "helpForward")->isEnabled());

    Press("helpForward");
    EXPECT_EQ(Browser()->source(), PageUrl(help.path(), "fixer.html"));

    Press("helpHome");
    EXPECT_EQ(Browser()->source(), PageUrl(help.path(), "00overview.html"));
}

TEST_F(HelpTest, ContentsAgainRaisesTheSameWindowAtTheOverview) {
    ASSERT_TRUE(ShowHelpContents(&mainWindow, Q(help.path())));
    // A QPointer turns null when its window is deleted. A plain pointer could compare equal to a
    // new window that was given the same address.
    const QPointer<QWidget> first = OpenWindow("helpWindow");
    // Leaves the overview first, so that the last check shows the second call going back to it.
    ClickLink("the fixer");

    ASSERT_TRUE(ShowHelpContents(&mainWindow, Q(help.path())));

    EXPECT_EQ(OpenWindow("helpWindow"), first.data());
    // Counts hidden windows too, which OpenWindow passes over, so an old window that was merely
    // hidden would make this 2.
    int helpWindows = 0;
    for (QWidget* window : QApplication::topLevelWidgets())
        helpWindows += window->objectName() == "helpWindow" ? 1 : 0;
    EXPECT_EQ(helpWindows, 1);
    EXPECT_EQ(Browser()->source(), PageUrl(help.path(), "00overview.html"));
}

TEST_F(HelpTest, AClosedWindowOpensAnewOnContents) {
    ASSERT_TRUE(ShowHelpContents(&mainWindow, Q(help.path())));
    QPointer<QWidget> first = OpenWindow("helpWindow");
    first->close();
    // No event loop runs in the test, so the deletion that close asked for waits until it is sent
    // here. Only then does the QPointer turn null.
    DeleteClosedWindows();
    EXPECT_FALSE(first);

    ASSERT_TRUE(ShowHelpContents(&mainWindow, Q(help.path())));
    EXPECT_NE(OpenWindow("helpWindow"), nullptr);
}

TEST_F(HelpTest, EveryControlHasAName) {
    ASSERT_TRUE(ShowHelpContents(&mainWindow, Q(help.path())));
    ExpectEveryControlNamed(OpenWindow("helpWindow"));
}

// Opening at another page keeps the two meanings of Home apart: it leads to the overview, not to
// the first page shown. The last call asks for a page that is not in the folder and must return
// false even while the window is open.
TEST_F(HelpTest, ATopicOpensAtItsPageWithHomeAtTheOverview) {
    ASSERT_TRUE(ShowHelpTopic(&mainWindow, Q(help.path()), QStringLiteral("fixer.html")));
    EXPECT_EQ(Browser()->source(), PageUrl(help.path(), "fixer.html"));
    Press("helpHome");
    EXPECT_EQ(Browser()->source(), PageUrl(help.path(), "00overview.html"));
    EXPECT_FALSE(ShowHelpTopic(&mainWindow, Q(help.path()), QStringLiteral("none.html")));
}

// HelpTest is already a gtest Test, so only the parameter interface is added; TestWithParam would
// bring in a second Test base.
class HelpKey : public HelpTest, public ::testing::WithParamInterface<QKeySequence> {};

TEST_P(HelpKey, ClosesTheHelpWindow) {
    ASSERT_TRUE(ShowHelpContents(&mainWindow, Q(help.path())));
    QPointer<QWidget> window = OpenWindow("helpWindow");
    QApplication::setActiveWindow(window);
    // Shortcuts act in the active window only, and activation can take a moment, so the keys wait
    // for it.
    ASSERT_TRUE(QTest::qWaitForWindowActive(window));
    QTest::keySequence(window, GetParam());
    // The closed window can still be asked because its deletion is pending; after
    // DeleteClosedWindows the pointer would be null.
    EXPECT_FALSE(window->isVisible());
}

INSTANTIATE_TEST_SUITE_P(Keys, HelpKey,
                         ::testing::Values(QKeySequence(Qt::Key_Escape), QKeySequence(Qt::CTRL | Qt::Key_W)),
                         [](const ::testing::TestParamInfo<QKeySequence>& each) {
                             // param[0] is the first key press of the sequence and key() leaves
                             // its modifiers out, so Ctrl+W gives Key_W and the second name. A
                             // third sequence would be named CtrlW as well, and gtest refuses
                             // duplicate names, so it needs a case of its own here.
                             return each.param[0].key() == Qt::Key_Escape ? std::string("Escape")
                                                                          : std::string("CtrlW");
                         });

struct MissingHelp {
    // Becomes the end of the test's name, so letters, digits and underscores only.
    const char* name;
    bool writeOtherPage; // a folder of pages that lacks the overview
    // When false, the folder asked for is a subfolder "none" that is not created.
    bool folderExists;
};

// gtest finds this by the argument's namespace; without it a failure would show the struct as raw
// bytes.
void PrintTo(const MissingHelp& missing, std::ostream* out) {
    *out << missing.name;
}

class HelpMissing : public HelpTest, public ::testing::WithParamInterface<MissingHelp> {};

TEST_P(HelpMissing, ShowsNothingAndLeavesTheProgramWorking) {
    TempDir empty;
    // NoOverview keeps this path and finds fixer.html in it, EmptyFolder keeps it and finds
    // nothing, and NoFolder goes on to the subfolder "none".
    fs::path folder = empty.path();
    if (GetParam().writeOtherPage)
        WriteBytes(empty / "fixer.html", "<html><body>Fixer</body></html>");
    if (!GetParam().folderExists)
        folder /= "none";

    EXPECT_FALSE(ShowHelpContents(&mainWindow, Q(folder)));

    EXPECT_EQ(OpenWindow("helpWindow"), nullptr);
    // No message box may be left waiting for an answer either.
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    EXPECT_TRUE(mainWindow.isVisible());
    EXPECT_TRUE(mainWindow.isEnabled());
    // Afterwards help that is there still opens.
    EXPECT_TRUE(ShowHelpContents(&mainWindow, Q(help.path())));
}

INSTANTIATE_TEST_SUITE_P(Folders, HelpMissing,
                         ::testing::Values(MissingHelp{"EmptyFolder", false, true},
                                           MissingHelp{"NoOverview", true, true},
                                           MissingHelp{"NoFolder", false, false}),
                         [](const ::testing::TestParamInfo<MissingHelp>& each) { return each.param.name; });

TEST_F(HelpTest, AnEmptyFolderNameShowsNothing) {
    EXPECT_FALSE(ShowHelpContents(&mainWindow, QString()));
    EXPECT_EQ(OpenWindow("helpWindow"), nullptr);
}

// This test program's folder has no help pages near it, so the menu's form finds nothing.
TEST_F(HelpTest, ContentsWithNoHelpBesideTheProgramShowsNothing) {
    // The test proves something only if no help lies near the program, so a folder found here ends
    // it at once.
    ASSERT_TRUE(FindHelpFolder(QCoreApplication::applicationDirPath()).isEmpty());
    EXPECT_FALSE(ShowHelpContents(&mainWindow));
    EXPECT_EQ(OpenWindow("helpWindow"), nullptr);
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
}

TEST(FindHelpFolder, LooksInTheBuildTreeThenTheInstalledTreeThenBesideTheProgram) {
    TempDir root;
    const fs::path program = root.path() / "bin";
    fs::create_directories(program);
    // In order of preference. With the program in root/bin they are root/help,
    // root/share/quorvel/help and root/bin/help.
    const fs::path places[] = {root.path() / "help", root.path() / "share" / "quorvel" / "help",
                               program / "help"};
    // Compared as text, because a QDir made from an empty name stands for the current folder.
    EXPECT_EQ(FindHelpFolder(Q(program)), QString());
    // Filled from the last choice to the first, each one found takes over.
    for (int place = 2; place >= 0; --place) {
        // Places filled in earlier rounds stay filled. In the round for place 1, bin/help still
        // has its overview, so the result shows which of the two is preferred and not just which
        // exists.
        fs::create_directories(places[place]);
        WriteBytes((places[place] / "00overview.html").string(), "<html></html>");
        // Compared as QDir, so that two spellings of one folder, such as bin/../help and help,
        // count as the same.
        EXPECT_EQ(QDir(FindHelpFolder(Q(program))), QDir(Q(places[place]))) << places[place];
    }
    // A folder without the overview does not count.
    fs::remove(places[0] / "00overview.html");
    EXPECT_EQ(QDir(FindHelpFolder(Q(program))), QDir(Q(places[1])));
}

// The pages take their colours from the palette, light or dark, as the help window gives it:
// a colour of their own could stand unreadable on the other kind.
TEST(HelpPages, SetNoColourOfTheirOwn) {
    // Matches anywhere in a page, in its sentences as well as its markup, and inside longer words
    // such as bgcolor. The spelling "colour" does not match.
    const QRegularExpression colour(QStringLiteral("color|background|<font"),
                                    QRegularExpression::CaseInsensitiveOption);
    int pages = 0;
    for (const auto& entry : fs::directory_iterator(QUORVEL_HELP_SOURCE)) {
        const std::string text = ReadBytes(entry.path().string());
        ++pages;
        const QRegularExpressionMatch found = colour.match(QString::fromStdString(text));
        EXPECT_FALSE(found.hasMatch())
            << entry.path().filename() << " sets a colour: \"" << found.captured().toStdString() << "\"";
    }
    // An empty folder would pass the loop without one check, so at least two pages must have been
    // read.
    EXPECT_GT(pages, 1);
}

} // namespace
} // namespace quorvel::test

namespace quorvel::test {
namespace {

// The program's own pages, as the build lays them out: every link and picture names a file
// that is there.
TEST(HelpPages, EveryLinkAndPictureIsThere) {
    const QDir folder(QStringLiteral(QUORVEL_HELP_BUILT));
    const QStringList pages = folder.entryList({QStringLiteral("*.html")}, QDir::Files);
    // Also catches a folder that was not built: entryList gives an empty list for it, and the loop
    // below would check nothing.
    ASSERT_TRUE(pages.contains(QString::fromLatin1(kHelpOverviewTopic)));
    // The capture stops at a #, so "fixer.html#use" is checked as fixer.html. A link within the
    // page, such as "#top", has nothing before the # and does not match.
    const QRegularExpression reference(QStringLiteral("(?:href|src)=\"([^\"#:]+)[^\"]*\""));
    int checked = 0;
    for (const QString& page : pages) {
        QFile file(folder.filePath(page));
        ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << page.toStdString();
        const QString text = QString::fromUtf8(file.readAll());
        for (auto match = reference.globalMatch(text); match.hasNext();) {
            const QString target = match.next().captured(1);
            ++checked;
            EXPECT_TRUE(QFileInfo::exists(folder.filePath(target)))
                << page.toStdString() << " names " << target.toStdString();
        }
    }
    // Guards the pattern itself: if the pages wrote their links in another way, nothing would
    // match and every check above would pass unused.
    EXPECT_GT(checked, 100) << "the references were not found";
}

// Every page's bar of links at the top leads to every page, so that a new page cannot be
// reached from its own bar alone.
TEST(HelpPages, EveryNavigationBarNamesEveryPage) {
    const QDir folder(QStringLiteral(QUORVEL_HELP_SOURCE));
    const QStringList pages = folder.entryList({QStringLiteral("*.html")}, QDir::Files);
    ASSERT_GT(pages.size(), 1);
    // The lazy group ends at the first closing tag, so text after the bar cannot lend it links,
    // and the dot also matches line ends because a bar may run over several lines.
    const QRegularExpression bar(QStringLiteral("<p class=\"nav\">(.*?)</p>"),
                                 QRegularExpression::DotMatchesEverythingOption);
    for (const QString& page : pages) {
        QFile file(folder.filePath(page));
        ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << page.toStdString();
        const QRegularExpressionMatch found = bar.match(QString::fromUtf8(file.readAll()));
        ASSERT_TRUE(found.hasMatch()) << page.toStdString() << " has no navigation bar";
        // The page itself is among the others, so each bar must link to its own page too. The link
        // has to be written exactly so, in double quotes and without an anchor.
        for (const QString& other : pages)
            EXPECT_TRUE(found.captured(1).contains(QStringLiteral("href=\"%1\"").arg(other)))
                << page.toStdString() << "'s bar has no link to " << other.toStdString();
    }
}

} // namespace
} // namespace quorvel::test
