// Pictures of the fixer window, the About box and the help window, to look at for clipping and
// for colours that a dark palette would hide, at the system fonts 9, 11 and 14 points.
#include <gtest/gtest.h>

#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>
#include <QTextBrowser>
#include <QTextDocument>

#include "fixer/fixer_window.h"
#include "tests/aboutfix/widget_lookup.h"
#include "tests/support/desktop_look.h"
#include "tests/support/test_support.h"
#include "ui/about_box.h"
#include "ui/help.h"

namespace quorvel::test {
namespace {

// Each test builds one window under the look given as its parameter and saves a picture of it. The
// tests judge only that the picture could be made and written; what it shows is for a person to
// look at.
class Screenshots : public ::testing::TestWithParam<Look> {
protected:
    // The look's name is part of the file name, so the pictures of one window under different
    // looks do not overwrite each other. A failed assertion here ends only Save, and the test goes
    // on to delete its window.
    void Save(QWidget* window, const char* name) const {
        ASSERT_TRUE(QDir().mkpath(QStringLiteral(QUORVEL_SCREENSHOT_DIR)));
        const QString file = QStringLiteral("%1_%2.png")
                                 .arg(QString::fromLatin1(name), QString::fromStdString(GetParam().Name()));
        // grab paints the widget into the pixmap itself, so other windows on the screen do not get
        // into the picture.
        const QPixmap picture = window->grab();
        ASSERT_FALSE(picture.isNull());
        const QString path = QDir(QStringLiteral(QUORVEL_SCREENSHOT_DIR)).filePath(file);
        EXPECT_TRUE(picture.save(path)) << path.toStdString();
    }

private:
    // Initialised before the test's body, so every window is created under the look, and kept
    // until the body has ended.
    DesktopLook m_look{GetParam()};
};

TEST_P(Screenshots, FixerWithAFileHalfConverted) {
    TempDir folder;
    const std::string path = folder / "NewRobotArm.smf";
    WriteBytes(path, "C3DMODEL\n");
    ScriptedFileChooser chooser;
    // The click on Command1 below is meant to get this path from the chooser, without a file
    // dialog to wait for.
    chooser.answers.push_back({path});
    RecordingPrompter prompter;
    QPointer<FixerWindow> window = new FixerWindow(chooser, prompter);
    window->show();
    QTest::mouseClick(Find<QPushButton>(window, "Command1"), Qt::LeftButton);
    auto* progress = Find<QProgressBar>(window, "ProgressBar1");
    // The bar is set by hand to 17 of 40, about 42 percent, so that its filled and empty parts
    // both show; no conversion has to be caught halfway.
    progress->setRange(0, 40);
    progress->setValue(17);
    Save(window, "fixer_window");
    // Goes before the chooser and the prompter leave scope. Had the window already been deleted,
    // the QPointer would be null and the delete would do nothing.
    delete window.data();
}

TEST_P(Screenshots, AboutBox) {
    QPointer<AboutBox> box = new AboutBox;
    // Shown with show, which returns at once, so the test can go on to take the picture.
    box->show();
    Save(box, "about_box");
    delete box.data();
}

TEST_P(Screenshots, HelpWindow) {
    // The program's own pages when they have been written, else a stand-in page.
    TempDir standIn;
    QString folder = QStringLiteral(QUORVEL_HELP_BUILT);
    // The overview decides whether the built folder is used, as help does not open without it.
    if (!QFileInfo::exists(QDir(folder).filePath(QString::fromLatin1(kHelpOverviewTopic)))) {
        WriteBytes(standIn / kHelpOverviewTopic,
                   "<html><body><h1>Quorvel</h1><p>Quorvel reads and writes SMF model files.</p>"
                   "<ul><li><a href=\"format.html\">Format</a></li><li><a href=\"fixer.html\">The "
                   "SMF Funky File Fixer</a></li></ul></body></html>");
        folder = QString::fromStdString(standIn.path().string());
    }
    ASSERT_TRUE(ShowHelpContents(nullptr, folder));
    QWidget* window = OpenWindow("helpWindow");
    ASSERT_NE(window, nullptr);
    Save(window, "help_window");
    // A window left open would be raised again by the next call instead of being built anew under
    // the next look.
    delete window;
}

// The import and export page whole, laid out at the width the help window gives it: its tables
// and its picture are the widest things in the help.
TEST_P(Screenshots, ImportExportPageWhole) {
    const QString folder = QStringLiteral(QUORVEL_HELP_BUILT);
    if (!QFileInfo::exists(QDir(folder).filePath(QStringLiteral("importexport.html"))))
        GTEST_SKIP() << "the help pages are not built in " << folder.toStdString();
    ASSERT_TRUE(ShowHelpTopic(nullptr, folder, QStringLiteral("importexport.html")));
    QWidget* window = OpenWindow("helpWindow");
    ASSERT_NE(window, nullptr);
    // Comes first for another reason too: Save creates the folder that the whole page is written
    // to below.
    Save(window, "help_importexport");
    auto* browser = window->findChild<QTextBrowser*>(QStringLiteral("helpBrowser"));
    ASSERT_NE(browser, nullptr);
    QTextDocument* page = browser->document();
    // Takes the width from the viewport and the height from the laid out document, so the part
    // that would need scrolling is in the picture and lines break where the window breaks them.
    QImage whole(browser->viewport()->size().width(), static_cast<int>(page->size().height()), QImage::Format_RGB32);
    // A new QImage holds undefined pixels, and the text is drawn over whatever is there. The
    // browser's own base colour gives a dark look its dark ground.
    whole.fill(browser->palette().base().color());
    QPainter painter(&whole);
    page->drawContents(&painter);
    // Ends the painting before the image is saved.
    painter.end();
    const QString path = QDir(QStringLiteral(QUORVEL_SCREENSHOT_DIR))
                             .filePath(QStringLiteral("help_importexport_whole_%1.png").arg(QString::fromStdString(GetParam().Name())));
    EXPECT_TRUE(whole.save(path)) << path.toStdString();
    delete window;
}

// Name() serves for both the test and its files, so two looks must not share one. The dark palette
// is tried at one size only.
INSTANTIATE_TEST_SUITE_P(Looks, Screenshots,
                         ::testing::Values(Look{9}, Look{11}, Look{14}, Look{11, Palette::Dark}),
                         [](const ::testing::TestParamInfo<Look>& each) { return each.param.Name(); });

} // namespace
} // namespace quorvel::test
