// The program's Preview window where Qt's offscreen platform gives no OpenGL, as some remote
// displays give none: it says so instead of drawing, and keeps its controls, names and F1.
#include <QKeySequence>
#include <QTextBrowser>

#include "tests/support/access_check.h"
#include "tests/ui/ui_fixture.h"
#include "viewer/preview_window.h"
#include "viewer/texture_images.h"

namespace quorvel::test {
namespace {

class PreviewOffscreenTest : public WindowTest {
protected:
    // Only hands over the function that makes the window. Nothing is opened here, so a test can
    // still see the state before the menu is used.
    PreviewOffscreenTest() { UsePreviews(MakePreviewWindow); }

    PreviewWindow* Preview() const { return qobject_cast<PreviewWindow*>(window->Preview()); }
};

// The highest number need not have the widest caption, because digits can differ in width in a
// proportional font. So every frame from 1 to the total is measured against the one width.
TEST(WidestFrameCaption, IsAtLeastAsWideAsTheCaptionOfEveryFrame) {
    const QFontMetrics metrics(QApplication::font());
    for (const int frames : {1, 9, 12, 120, 1000}) {
        const int width = metrics.horizontalAdvance(WidestFrameCaption(metrics, frames));
        for (int frame = 1; frame <= frames; ++frame)
            ASSERT_GE(width, metrics.horizontalAdvance(FrameCaption(frame, frames))) << frame << " of " << frames;
    }
}

TEST_F(PreviewOffscreenTest, WithoutOpenGlThePreviewSaysSo) {
    EXPECT_EQ(window->Preview(), nullptr) << "made before it was asked for";
    Trigger(QStringLiteral("menuPreview"));
    ASSERT_NE(Preview(), nullptr);
    EXPECT_TRUE(Preview()->isVisible());
    // The window exists and is visible, but its view is null, so code that reaches for the view
    // has to check it first.
    EXPECT_EQ(Preview()->View(), nullptr);
    EXPECT_EQ(Label(QStringLiteral("lblNoOpenGl"))->text().toStdString(), kNoOpenGl);
    Trigger(QStringLiteral("menuMode_2"));
    QApplication::processEvents();
    EXPECT_FALSE(Preview()->Busy());
    EXPECT_TRUE(Panel(2)->isVisible());
}

// Pictures past the budget are not kept, however many parts name them; one name is read once.
TEST(TextureImages, PicturesPastTheBudgetAreLeftOut) {
    TempDir dir;
    QImage picture(8, 8, QImage::Format_RGB32); // 256 bytes decoded
    picture.fill(Qt::red);
    for (const char* name : {"a.png", "b.png", "c.png"})
        ASSERT_TRUE(picture.save(QString::fromStdString(dir / name)));
    WriteBytes(dir / "broken.png", "not a picture");
    const struct {
        std::uint64_t budget;
        std::vector<std::string> names;
        std::vector<bool> shown;
        std::size_t leftOut;
    } cases[] = {
        {512, {"a.png", "b.png", "a.png", "c.png"}, {true, true, true, false}, 1},
        {512, {"broken.png", "a.png", "b.png"}, {false, true, true}, 0}, // what it could not read is given back
        {255, {"a.png", "missing.png"}, {false, false}, 1},
        {kTextureBudgetBytes, {"a.png", "b.png", "c.png"}, {true, true, true}, 0},
    };
    // With 512 bytes, a.png and b.png use up the budget at 256 each, the second a.png costs
    // nothing more, and c.png is the one left out. With 255 even a.png is too big. missing.png
    // comes out as a null image too but is not counted, so leftOut tells of the budget alone and
    // not of files that could not be found or read.
    for (const auto& c : cases) {
        const TextureImages read = ReadTextureImages(dir.path().string(), c.names, c.budget);
        std::vector<bool> shown;
        for (const QImage& image : read.images)
            shown.push_back(!image.isNull());
        EXPECT_EQ(shown, c.shown) << c.budget;
        EXPECT_EQ(read.leftOut, c.leftOut) << c.budget;
    }
}

TEST_F(PreviewOffscreenTest, EveryControlHasAName) {
    Trigger(QStringLiteral("menuPreview"));
    ExpectEveryControlNamed(Find<QWidget>(QStringLiteral("frmPreview")));
}

TEST_F(PreviewOffscreenTest, F1OpensThePreviewsOwnPage) {
    TempDir pages;
    // Each page has its own file name as its title, so the title read back at the end tells which
    // page was opened.
    for (const char* topic : {"00overview.html", "preview.html"})
        WriteBytes(pages / topic,
                   std::string("<html><head><title>") + topic + "</title></head><body>x</body></html>");
    window->UseHelpFolder(QString::fromStdString(pages.path().string()));
    window->activateWindow();
    QApplication::setActiveWindow(window.get());
    // Key presses reach a window's shortcuts only while it is active, so the test waits for the
    // main window before Ctrl+P and for the Preview before F1.
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get(), kWindowSystemMilliseconds));
    QTest::keySequence(window.get(), QKeySequence(Qt::CTRL | Qt::Key_P));
    QWidget* preview = Find<QWidget>(QStringLiteral("frmPreview"));
    ASSERT_NE(preview, nullptr);
    QApplication::setActiveWindow(preview);
    ASSERT_TRUE(QTest::qWaitForWindowActive(preview, kWindowSystemMilliseconds));
    QTest::keySequence(preview, QKeySequence(Qt::Key_F1));
    QWidget* help = nullptr;
    // The help window is looked for among all top-level widgets by its object name, and a hidden
    // one does not count.
    for (QWidget* widget : QApplication::topLevelWidgets())
        if (widget->objectName() == QLatin1String("helpWindow") && widget->isVisible())
            help = widget;
    ASSERT_NE(help, nullptr);
    EXPECT_EQ(help->findChild<QTextBrowser*>()->documentTitle(), QStringLiteral("preview.html"));
    // The test deletes the window itself, so that no later search of the top-level widgets comes
    // upon it.
    delete help;
}

} // namespace
} // namespace quorvel::test
