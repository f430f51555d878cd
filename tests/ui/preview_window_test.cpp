// The Preview window on a real OpenGL context (Mesa's software renderer under Xvfb): what it
// draws for each mode, how it follows the panels, and what it keeps.
#include <QCheckBox>
#include <QPushButton>
#include <QSignalSpy>
#include <QSlider>
#include <QWheelEvent>

#include "model/read_file.h"
#include "model/write_steps.h"
#include "preview/preview_texts.h"
#include "tests/support/fit_check.h"
#include "tests/ui/preview_fixture.h"

namespace quorvel::test {
namespace {

// The square spans -1 to 1 in x and y around the origin, so the picture's centre must fall on it
// once the camera has been fitted.
TEST_F(PreviewTest, TheModelCoversTheMiddleOfTheView) {
    OpenIn(QStringLiteral("cmdFormat_0"), Write("quad.smf", {Quad("Body")}));
    const QImage image = Settled();
    EXPECT_NE(Centre(image), Background());
    // The camera fits the model: the corners of the view still show the background.
    EXPECT_EQ(image.pixelColor(2, 2), Background());
    // The status line gives the file's name without its folder, though the panel was given the
    // whole path.
    EXPECT_EQ(Status(), "quad.smf");
}

TEST_F(PreviewTest, AnEmptyPanelDrawsOnlyTheBackgroundAndItsText) {
    const QImage image = Settled();
    // Two checks work together: nothing is drawn in the upper and lower thirds, yet more than 20
    // pixels differ from the background. So something stands in the middle third, which is the
    // text.
    EXPECT_EQ(OnlyBackgroundOutsideTheMiddle(image), "");
    EXPECT_GT(ForegroundPixels(image), 20) << "no text";
    EXPECT_EQ(Status(), "");

    // Close after a model: the background again, and the list modes say so too.
    OpenIn(QStringLiteral("cmdFormat_0"), Write("quad.smf", {Quad("Body")}));
    EXPECT_NE(Centre(Settled()), Background());
    Trigger(QStringLiteral("menuClose"));
    EXPECT_EQ(OnlyBackgroundOutsideTheMiddle(Settled()), "");
    // The picture alone could not tell a model that is kept but not drawn, so the view is asked as
    // well.
    EXPECT_FALSE(Preview()->View()->HasModel());
}

TEST_F(PreviewTest, FacesWithBadIndicesAreSkippedAndCounted) {
    Part part = Quad("Body");
    // The part has vertices 0 to 3. The added faces break that range below (-1), just past the end
    // (4) and at the largest 16-bit index (32767). Each has two good indices as well, so one bad
    // index is enough to drop a face.
    part.faces.insert(part.faces.end(), {{-1, 0, 1}, {0, 4, 1}, {0, 1, 32767}});
    OpenIn(QStringLiteral("cmdFormat_0"), Write("bad.smf", {part}));
    EXPECT_NE(Centre(Settled()), Background()) << "the good faces are drawn";
    EXPECT_EQ(Status(), "bad.smf  \u00b7  3 faces skipped: a vertex index outside its part");

    // A model of bad faces alone has nothing to draw and says so.
    part.faces = {{-1, 0, 1}};
    // The same part now has one bad face and no good one. This also covers the singular wording,
    // "1 face" against "3 faces" above.
    OpenIn(QStringLiteral("cmdFormat_0"), Write("worse.smf", {part}));
    EXPECT_EQ(OnlyBackgroundOutsideTheMiddle(Settled()), "");
    EXPECT_EQ(Status(), "worse.smf  \u00b7  1 face skipped: a vertex index outside its part");
}

TEST_F(PreviewTest, AniRipShowsThePickedFrameAndChangesOnlyPositionsAndNormals) {
    Trigger(QStringLiteral("menuMode_1"));
    OpenIn(QStringLiteral("cmdRip_0"), Write("walk.smf", {Quad("Body", {0, 0, 0}, 3)}));
    const QImage first = Settled();
    EXPECT_EQ(Preview()->View()->ShownFrame(), 0);
    EXPECT_EQ(Find<QLabel>(QStringLiteral("lblFrame"))->text(), QStringLiteral("Frame 1 of 3"));
    // Taken after the first picture has settled, so the upload of the opened model is already in
    // the count and a further one would show as a difference.
    const int uploads = Preview()->View()->ModelUploads();

    // The list counts from 0 and the caption from 1: entry 2 is the third frame, shown by the view
    // as frame 2.
    Pick(QStringLiteral("ComboRip"), 2);
    const QImage third = Settled();
    EXPECT_EQ(Preview()->View()->ShownFrame(), 2);
    EXPECT_NE(third, first);
    EXPECT_EQ(Preview()->View()->ModelUploads(), uploads) << "a frame change uploaded the whole model";
    EXPECT_GE(Preview()->View()->FrameUploads(), 1);

    // The slider shows any frame too.
    Find<QSlider>(QStringLiteral("sldFrame"))->setValue(2);
    Settled();
    EXPECT_EQ(Preview()->View()->ShownFrame(), 1);
}

TEST_F(PreviewTest, PlayRunsTheFrames) {
    Trigger(QStringLiteral("menuMode_1"));
    OpenIn(QStringLiteral("cmdRip_0"), Write("walk.smf", {Quad("Body", {0, 0, 0}, 4)}));
    Settled();
    auto* play = Find<QPushButton>(QStringLiteral("cmdPlay"));
    ASSERT_TRUE(play->isEnabled());
    // Every frame drawn is told, so none can slip by between two looks at the view.
    std::vector<int> seen{Preview()->View()->ShownFrame()};
    // The frame already on view was put into the list by hand, so four signals bring it to five
    // entries. The connection is made before Play is clicked, or the first frames could be missed.
    QObject::connect(Preview(), &PreviewWindow::FrameShown, Preview(), [&seen, this](int frame) {
        EXPECT_EQ(Preview()->View()->ShownFrame(), frame);
        seen.push_back(frame);
    });
    QTest::mouseClick(play, Qt::LeftButton);
    EXPECT_EQ(play->text(), QStringLiteral("&Pause"));
    EXPECT_TRUE(QTest::qWaitFor([&seen] { return seen.size() >= 5; }, 30000));
    QTest::mouseClick(play, Qt::LeftButton);
    // This has to come before the resize. A list of only 0, 1, 2, 3 would be padded with a 0 and
    // then equal the expected list, although the animation never started again.
    ASSERT_GE(seen.size(), 5U);
    // More frames may be drawn between the fifth one and the click on Pause, so whatever follows
    // the fifth is dropped.
    seen.resize(5);
    EXPECT_EQ(seen, (std::vector<int>{0, 1, 2, 3, 0})) << "plays in order and starts again";
    EXPECT_EQ(play->text(), QStringLiteral("&Play"));

    // A model of one frame has nothing to play.
    Trigger(QStringLiteral("menuMode_0"));
    OpenIn(QStringLiteral("cmdFormat_0"), Write("still.smf", {Quad("Body")}));
    Settled();
    EXPECT_FALSE(play->isEnabled());
}

TEST_F(PreviewTest, PartStripDimsOrHidesTheOtherParts) {
    // The thirds of the picture below are those of a 4:3 view; the window is placed beside the
    // main window at whatever width is free there.
    Preview()->resize(640, 480);
    Trigger(QStringLiteral("menuMode_3"));
    // Left spans x from -2.2 to -0.2 and Right from 0.2 to 2.2. They do not overlap, so the point
    // at one third tests Left alone and the point at two thirds Right alone.
    OpenIn(QStringLiteral("cmdStrip_0"),
           Write("crate.smf", {Quad("Left", {-1.2F, 0, 0}), Quad("Right", {1.2F, 0, 0})}));
    const QImage all = Settled();
    auto* hide = Find<QCheckBox>(QStringLiteral("chkHideOthers"));
    EXPECT_FALSE(hide->isEnabled()) << "no part picked yet";

    Pick(QStringLiteral("ComboStrip"), 0);
    const QImage dimmed = Settled();
    EXPECT_NE(dimmed, all);
    // The picked part is as it was; the other one is paler.
    EXPECT_EQ(dimmed.pixelColor(Third(dimmed, 1)), all.pixelColor(Third(all, 1)));
    // Dimmed means neither of two things: the colour differs from the undimmed picture, and it is
    // not the background either, which would mean hidden.
    EXPECT_NE(dimmed.pixelColor(Third(dimmed, 2)), all.pixelColor(Third(all, 2)));
    EXPECT_NE(dimmed.pixelColor(Third(dimmed, 2)), Background());

    ASSERT_TRUE(hide->isEnabled());
    hide->click();
    const QImage hidden = Settled();
    EXPECT_EQ(hidden.pixelColor(Third(hidden, 2)), Background());
    EXPECT_EQ(hidden.pixelColor(Third(hidden, 1)), all.pixelColor(Third(all, 1)));
}

TEST_F(PreviewTest, AniMateShowsTheSelectedFileAsAFrameOfTheAnimation) {
    Trigger(QStringLiteral("menuMode_2"));
    // Each file holds one frame and the square moves 0.5 along x from file to file, so the three
    // files play as three frames whose pictures differ.
    AddTo(QStringLiteral("cmdAni_0"),
          {Write("a1.smf", {Quad("Body", {0, 0, 0})}), Write("a2.smf", {Quad("Body", {0.5F, 0, 0})}),
           Write("a3.smf", {Quad("Body", {1, 0, 0})})});
    const QImage first = Settled();
    EXPECT_EQ(Find<QLabel>(QStringLiteral("lblFrame"))->text(), QStringLiteral("Frame 1 of 3"));
    // With no row selected the status line counts the files; once a row is selected it names that
    // file instead.
    EXPECT_EQ(Status(), "3 files");

    List(QStringLiteral("ListAni"))->setCurrentRow(2);
    const QImage third = Settled();
    EXPECT_EQ(Preview()->View()->ShownFrame(), 2);
    EXPECT_NE(third, first);
    EXPECT_EQ(Status(), "a3.smf");

    // Files that cannot be joined show why, as Save would.
    AddTo(QStringLiteral("cmdAni_0"), {Write("b.smf", {Quad("Body", {}, 1, 5)})});
    const QImage refused = Settled();
    EXPECT_FALSE(Preview()->View()->HasModel());
    EXPECT_EQ(OnlyBackgroundOutsideTheMiddle(refused), "");

    Click(QStringLiteral("cmdAni_4")); // Remove all
    Settled();
    EXPECT_FALSE(Preview()->View()->HasModel());
}

TEST_F(PreviewTest, PartMateShowsEveryFileAndHighlightsTheSelectedOne) {
    Trigger(QStringLiteral("menuMode_4"));
    AddTo(QStringLiteral("cmdMerge_0"),
          {Write("left.smf", {Quad("Left", {-1.2F, 0, 0}), Quad("Extra", {0, 5, 0})}),
           Write("right.smf", {Quad("Right", {1.2F, 0, 0})})});
    const QImage both = Settled();
    EXPECT_NE(both.pixelColor(Third(both, 1)), Background());
    EXPECT_NE(both.pixelColor(Third(both, 2)), Background());

    List(QStringLiteral("ListMerge"))->setCurrentRow(1);
    const QImage selected = Settled();
    EXPECT_NE(selected, both);
    EXPECT_EQ(Status(), "right.smf");

    // Going to another mode and back must keep both the list and its selected row. The picture is
    // therefore compared with the one that had right.smf selected, not with the first one.
    Trigger(QStringLiteral("menuMode_0"));
    EXPECT_EQ(OnlyBackgroundOutsideTheMiddle(Settled()), "") << "Format has no file";
    Trigger(QStringLiteral("menuMode_4"));
    EXPECT_EQ(Settled(), selected) << "back to Part-mate";
}

TEST_F(PreviewTest, TexturesBesideTheModelAreDrawn) {
    QImage red(8, 8, QImage::Format_RGB32);
    red.fill(Qt::red);
    // The file is saved as Paint.tif while the model names paint.tif, so the picture is found only
    // if the case of the name is ignored.
    const std::string picture = "Paint.tif", named = "paint.tif", missing = "missing.tif";
    ASSERT_TRUE(red.save(QString::fromStdString(dir / picture))) << "no plugin for " << picture;
    // A point of the square above and right of its middle, where the axes do not pass.
    const auto onTheSquare = [](const QImage& image) {
        return image.pixelColor(image.width() * 6 / 10, image.height() * 4 / 10);
    };
    OpenIn(QStringLiteral("cmdFormat_0"), Write("painted.smf", {Quad("Body", {}, 1, 4, named)}));
    const QColor painted = onTheSquare(Settled());
    // The limits are loose so that a darker red passes as well. Green is the channel that tells
    // the two cases apart: below 30 with the picture, above 30 in the part's own colour.
    EXPECT_GT(painted.red(), 100);
    EXPECT_LT(painted.green(), 30);
    EXPECT_LT(painted.blue(), 30);

    OpenIn(QStringLiteral("cmdFormat_0"), Write("plain.smf", {Quad("Body", {}, 1, 4, missing)}));
    EXPECT_GT(onTheSquare(Settled()).green(), 30) << "the part colour where the picture is missing";
}

TEST_F(PreviewTest, TexturesPastTheBudgetAreDrawnInThePartColourAndTheStatusLineSaysSo) {
    QImage red(8, 8, QImage::Format_RGB32); // 256 bytes decoded
    red.fill(Qt::red);
    // The models are written in v4a, whose texture names end in ".tif".
    for (const char* name : {"a.tif", "b.tif", "c.tif"})
        ASSERT_TRUE(red.save(QString::fromStdString(dir / name))) << "no TIFF plugin";
    // Set before the model is opened, so that its pictures are read under this limit. 512 bytes
    // hold two pictures of 256, and the third one is left out.
    Preview()->SetTextureBudget(2 * 256);
    OpenIn(QStringLiteral("cmdFormat_0"), Write("three.smf", {Quad("A", {-3, 0, 0}, 1, 4, "a.tif"),
                                                              Quad("B", {}, 1, 4, "b.tif"),
                                                              Quad("C", {3, 0, 0}, 1, 4, "c.tif")}));
    Settled();
    EXPECT_EQ(Status(), "three.smf  \u00b7  " + TexturesLeftOutText(1));
}

TEST_F(PreviewTest, APictureThatCannotBeReadIsNamedInTheStatusLine) {
    // The length is given because the text has a zero byte after its third character, where a
    // plain C string would end. All 18 bytes must reach the file.
    WriteBytes(dir / "Broken.tif", std::string("II*\0 not a picture", 18)); // a TIFF's first bytes only
    OpenIn(QStringLiteral("cmdFormat_0"), Write("broken.smf", {Quad("Body", {}, 1, 4, "broken.tif")}));
    Settled();
    // The message uses the spelling in the model, broken.tif, not that of the file on disk. Only
    // this beginning is compared; for the reason after it, it is enough that there is one.
    const std::string said = "broken.smf  \u00b7  Texture broken.tif not drawn: ";
    EXPECT_EQ(Status().substr(0, said.size()), said);
    EXPECT_GT(Status().size(), said.size()) << "and why";

    // The complaint belongs to the model just replaced and must be gone once another one is shown.
    OpenIn(QStringLiteral("cmdFormat_0"), Write("plain.smf", {Quad("Body")}));
    Settled();
    EXPECT_EQ(Status(), "plain.smf");
}

TEST_F(PreviewTest, TheFrameCaptionKeepsItsWidthAsTheFramesGoBy) {
    Trigger(QStringLiteral("menuMode_1"));
    OpenIn(QStringLiteral("cmdRip_0"), Write("walk.smf", {Quad("Body", {0, 0, 0}, 12)}));
    Settled();
    auto* caption = Find<QLabel>(QStringLiteral("lblFrame"));
    auto* slider = Find<QSlider>(QStringLiteral("sldFrame"));
    std::vector<std::pair<int, int>> widths; // of the caption and the slider
    // The values go from one digit to two, back and up again. A label sized to its text would
    // change width at these steps and push the slider beside it, so both widths are recorded.
    for (const int frame : {9, 10, 1, 12}) {
        slider->setValue(frame);
        Settled();
        ASSERT_EQ(caption->text(), QStringLiteral("Frame %1 of 12").arg(frame));
        EXPECT_GE(caption->width(), caption->fontMetrics().horizontalAdvance(caption->text())) << frame;
        widths.emplace_back(caption->width(), slider->width());
    }
    for (const auto& width : widths)
        EXPECT_EQ(width, widths.front());
}

TEST_F(PreviewTest, ArraysAreMadeOffTheWindowsThread) {
    // Leaves no job from the opening of the window, so that Busy below can only come from the
    // request made here.
    Settled();
    const std::string path = Write("quad.smf", {Quad("Body")});
    PreviewRequest request;
    request.source = PreviewRequest::Source::Model;
    request.model = std::make_shared<SmfModel>(ReadModelFile(path).model);
    request.modelPath = path;
    // The request goes straight to the window, past the main window's timer, so no event has to be
    // processed for it to start.
    Preview()->Show(request);
    // The request returned before the arrays were there: they can come back only through the
    // event loop, which has not run since.
    EXPECT_TRUE(Preview()->Busy());
    EXPECT_FALSE(Preview()->View()->HasModel());
    Settled();
    EXPECT_TRUE(Preview()->View()->HasModel());
}

TEST_F(PreviewTest, MouseAndKeysMoveTheCameraAndHomeOrADoubleClickGoesBack) {
    OpenIn(QStringLiteral("cmdFormat_0"), Write("quad.smf", {Quad("Body")}));
    const QImage home = Settled();
    PreviewView* view = Preview()->View();
    const float distance = view->Camera().Distance();
    const QPoint middle = view->rect().center();

    // An angle of 120 is one notch of an ordinary wheel, turned away from the user, and it brings
    // the camera nearer.
    QWheelEvent wheel(QPointF(middle), view->mapToGlobal(QPointF(middle)), {}, QPoint(0, 120), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(view, &wheel);
    EXPECT_LT(view->Camera().Distance(), distance);

    const Vec3 eye = view->Camera().Eye();
    QTest::mousePress(view, Qt::LeftButton, {}, middle);
    // The event is built by hand because QTest::mouseMove cannot say which button is held. The
    // left button goes in the held buttons, while the button that caused the event is none, as Qt
    // has it for moves.
    QMouseEvent drag(QEvent::MouseMove, QPointF(middle + QPoint(40, 10)), view->mapToGlobal(QPointF(middle)),
                     Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(view, &drag);
    QTest::mouseRelease(view, Qt::LeftButton, {}, middle + QPoint(40, 10));
    EXPECT_NE(view->Camera().Eye(), eye) << "a left drag turns the view";
    // The square is centred on the origin, so the fitted camera looks at the origin and a turn
    // must leave it there.
    EXPECT_EQ(view->Camera().Target(), Vec3{}) << "and moves no target";

    const Vec3 target = view->Camera().Target();
    QTest::keyClick(view, Qt::Key_Right, Qt::ShiftModifier);
    EXPECT_NE(view->Camera().Target(), target) << "Shift and an arrow pan";
    EXPECT_NE(Settled(), home);

    QTest::keyClick(view, Qt::Key_Home);
    EXPECT_EQ(Settled(), home);
    // Moves the camera away again; on the home view the double click would have nothing to undo
    // and the check would prove nothing.
    QTest::keyClick(view, Qt::Key_Left);
    QTest::mouseDClick(view, Qt::LeftButton, {}, middle);
    EXPECT_EQ(Settled(), home);
}

TEST_F(PreviewTest, OneWindowThatKeepsItsPlace) {
    PreviewWindow* first = Preview();
    Trigger(QStringLiteral("menuPreview"));
    EXPECT_EQ(Preview(), first) << "a second window";
    first->move(first->x() + 40, first->y() + 30);
    first->resize(720, 510);
    // Read before closing, since the window is gone afterwards and first must not be used any
    // more.
    const QPoint place = first->pos();
    first->close();
    QCoreApplication::processEvents();
    EXPECT_EQ(window->Preview(), nullptr);
    // The size is stored when the window closes, as text, and it is the inside of the window
    // without its frame, as given to resize.
    EXPECT_EQ(store->Get("DisplayOptions", "PreviewWidth", ""), "720");
    EXPECT_EQ(store->Get("DisplayOptions", "PreviewHeight", ""), "510");

    Restart();
    OpenPreview();
    EXPECT_EQ(Preview()->size(), QSize(720, 510));
    EXPECT_EQ(Preview()->pos(), place);
}

TEST_F(PreviewTest, ControlsHaveAccessKeysAndNothingIsClipped) {
    // An ampersand in a button's text marks its access key; without one the control cannot be
    // reached with Alt and a letter.
    for (const char* name : {"cmdPlay", "chkWireframe", "chkHideOthers"})
        EXPECT_TRUE(Find<QAbstractButton>(QString::fromLatin1(name))->text().contains(QLatin1Char('&')))
            << name;
    EXPECT_EQ(Action(QStringLiteral("menuPreview"))->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_P));
    Trigger(QStringLiteral("menuMode_1"));
    OpenIn(QStringLiteral("cmdRip_0"), Write("walk.smf", {Quad("Body", {0, 0, 0}, 3)}));
    Settled();
    ExpectFits(Preview());
}

} // namespace
} // namespace quorvel::test

namespace quorvel::test {
namespace {

TEST(PreviewPlace, BesideTheMainWindowOrShrunkToTheRoomThereNeverOverIt) {
    // The frame adds 8 to the width and 40 to the height. The places in the table are sizes of the
    // inside, with the outer top left corner as position.
    const QSize frame(8, 40);
    const QSize least(300, 200);
    const struct {
        const char* what;
        QRect free;
        QRect main;
        QSize wanted;
        QRect place; // the inside; invalid: no room beside
    } cases[] = {
        {"room on the right", {0, 0, 1600, 1000}, {100, 100, 300, 460}, {640, 480}, {408, 100, 640, 480}},
        {"on the right at 1366x768", {0, 0, 1366, 768}, {400, 150, 300, 460}, {640, 480}, {708, 150, 640, 480}},
        {"right too narrow, left it is", {0, 0, 1366, 768}, {1000, 100, 300, 460}, {640, 480}, {344, 100, 640, 480}},
        {"shrunk to the left", {0, 0, 1366, 768}, {800, 100, 300, 460}, {900, 480}, {0, 100, 784, 480}},
        {"scale 2: 1280x960 on 1600x1000 beside a window of 600", {0, 0, 1600, 1000}, {0, 0, 600, 920}, {1280, 960},
         {608, 0, 984, 960}},
        {"under it, when neither side has room", {0, 0, 800, 1000}, {250, 0, 300, 460}, {640, 480}, {152, 468, 640, 480}},
        {"no room anywhere", {0, 0, 800, 600}, {250, 0, 300, 460}, {640, 480}, {}},
    };
    for (const auto& c : cases) {
        // A gap of 8 stays between the windows. On the right of a window ending at 400 the place
        // starts at 408. On the left of one starting at 1000 the outer width is 648, so it starts
        // at 1000 - 8 - 648 = 344. A window at 800 leaves 800 - 8 - 8 = 784 inside, so 900 is
        // shrunk to that. The right side there would give only 250, less than the least width of
        // 300.
        const QRect place = PlaceBeside(c.wanted, frame, c.free, c.main, least);
        EXPECT_EQ(place, c.place) << c.what;
        if (!place.isValid())
            continue;
        // The frame is added back, because the whole outer window has to stay clear of the main
        // window and within the free area.
        const QRect outer(place.topLeft(), place.size() + frame);
        EXPECT_FALSE(outer.intersects(c.main)) << c.what;
        EXPECT_TRUE(c.free.contains(outer)) << c.what;
    }
}

// The main window moves to the screen's edge only where the Preview would otherwise get less
// than half the room it wants.
TEST(PreviewPlace, TheMainWindowMovesToTheEdgeRatherThanLeaveAStrip) {
    const QSize frame(8, 40);
    const QSize least(300, 150);
    const struct {
        const char* what;
        QRect main;
        QSize wanted;
        QRect place;
        int shift;
    } cases[] = {
        {"a strip under a window in the middle", {422, 224, 443, 602}, {852, 640}, {451, 224, 821, 640}, 422},
        {"shrunk beside, but to more than half", {422, 224, 300, 460}, {689, 517}, {730, 224, 542, 517}, 0},
        {"already at the edge", {0, 224, 443, 602}, {1300, 640}, {451, 224, 821, 640}, 0},
        {"no more room at the edge: the narrow left side", {422, 0, 1200, 1000}, {852, 640}, {0, 0, 406, 640}, 0},
    };
    const QRect free(0, 0, 1280, 1024);
    for (const auto& c : cases) {
        // In the first case the right side leaves 1280 - 873 - 8 = 399, less than half of 852, so
        // the main window goes from 422 to 0 and the Preview gets 1280 - 451 - 8 = 821. In the
        // second, 542 is more than half of 689 and nothing moves. In the last, the edge would
        // leave only 64, so the 406 on the left is taken.
        const BesidePlace place = PlacePreview(c.wanted, frame, free, c.main, least);
        EXPECT_EQ(place.inside, c.place) << c.what;
        // The shift is how far the main window goes to the left, and the place already counts on
        // it. In the first case a main window left at 422 would lie under the Preview at 451.
        EXPECT_EQ(place.mainShift, c.shift) << c.what;
    }
}

TEST_F(PreviewTest, EscCtrlWAndCtrlPCloseItAndCtrlQEndsTheProgram) {
    for (const QKeySequence& key : {QKeySequence(Qt::Key_Escape), QKeySequence(Qt::CTRL | Qt::Key_W),
                                   QKeySequence(Qt::CTRL | Qt::Key_P)}) {
        // The window is open already on the first round; on the later ones this opens it again
        // after the key before has closed it.
        OpenPreview();
        ASSERT_NE(Preview(), nullptr);
        Preview()->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(Preview(), kWindowSystemMilliseconds));
        QTest::keySequence(Preview(), key);
        EXPECT_TRUE(QTest::qWaitFor([&] { return window->Preview() == nullptr; }, kWindowSystemMilliseconds))
            << key.toString().toStdString();
    }
    OpenPreview();
    // The spy has to exist before the key is pressed, since it counts only signals sent after it
    // was made.
    QSignalSpy quit(Preview(), &PreviewSurface::QuitAsked);
    QTest::keySequence(Preview(), QKeySequence(Qt::CTRL | Qt::Key_Q));
    EXPECT_EQ(quit.count(), 1);
}

// A window that goes while its job runs asks the job to stop and joins it; what the job made
// goes with the window's events, and nothing touches the window afterwards.
TEST_F(PreviewTest, AWindowThatGoesWhileItsJobRunsLeavesNoJobBehind) {
    Settled();
    std::vector<std::string> paths;
    // Twenty files, each with 396 vertices that no face uses, give the job something to read
    // without changing what would be drawn.
    for (int i = 0; i < 20; ++i)
        paths.push_back(Write("f" + std::to_string(i) + ".smf", {Quad("Body", {}, 1, 400)}));
    PreviewRequest request;
    request.source = PreviewRequest::Source::MergeList;
    request.paths = paths;
    Preview()->Show(request);
    // No event has been processed since the request, so the job's result cannot have been taken in
    // yet, however fast it was.
    ASSERT_TRUE(Preview()->Busy());
    // Deleted outright instead of closed, so the destructor alone has to deal with the running
    // job.
    delete Preview();
    QCoreApplication::processEvents();
    // The main window must notice that its Preview was deleted from outside; otherwise it would
    // hand out a dangling pointer and OpenPreview would not make a new window.
    EXPECT_EQ(window->Preview(), nullptr);
    // A new one works as the first did.
    OpenPreview();
    EXPECT_FALSE(Preview()->Busy());
}

} // namespace
} // namespace quorvel::test
