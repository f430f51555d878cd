// Pictures of the fixer window, the About box and the help window, to look at for clipping.
#include <gtest/gtest.h>

#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>

#include "fixer/form_fix.h"
#include "tests/aboutfix/widget_lookup.h"
#include "tests/support/test_support.h"
#include "ui/about_box.h"
#include "ui/help.h"

namespace quorvel::test {
namespace {

void Save(QWidget* window, const char* name) {
    ASSERT_TRUE(QDir().mkpath(QStringLiteral(QUORVEL_SCREENSHOT_DIR)));
    const QString path = QDir(QStringLiteral(QUORVEL_SCREENSHOT_DIR)).filePath(QString::fromLatin1(name));
    const QPixmap picture = window->grab();
    ASSERT_FALSE(picture.isNull());
    EXPECT_TRUE(picture.save(path)) << path.toStdString();
}

TEST(Screenshots, FixerWithAFileHalfConverted) {
    TempDir folder;
    const std::string path = folder / "NewRobotArm.smf";
    WriteBytes(path, "C3DMODEL\n");
    ScriptedFileChooser chooser;
    chooser.answers.push_back({path});
    RecordingPrompter prompter;
    QPointer<FormFix> window = new FormFix(chooser, prompter);
    window->show();
    QTest::mouseClick(Find<QPushButton>(window, "Command1"), Qt::LeftButton);
    auto* progress = Find<QProgressBar>(window, "ProgressBar1");
    progress->setRange(0, 40);
    progress->setValue(17);
    Save(window, "fixer_window.png");
    delete window.data();
}

TEST(Screenshots, AboutBox) {
    QPointer<FrmAbout> box = new FrmAbout;
    box->show();
    Save(box, "about_box.png");
    delete box.data();
}

TEST(Screenshots, HelpWindow) {
    // The program's own pages when they have been written, else a stand-in page.
    TempDir standIn;
    QString folder = QStringLiteral(QUORVEL_HELP_BUILT);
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
    Save(window, "help_window.png");
    delete window;
}

} // namespace
} // namespace quorvel::test
