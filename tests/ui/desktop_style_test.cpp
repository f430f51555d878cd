// The programs' style: a focus frame that is seen on light and dark palettes, and option and
// check indicators that grow with the font.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QImage>
#include <QPushButton>
#include <QRadioButton>
#include <QStyleOption>
#include <QTest>
#include <QVBoxLayout>

#include "platform/desktop_style.h"
#include "tests/support/desktop_look.h"
#include "tests/ui/ui_fixture.h"

namespace quorvel::test {
namespace {

TEST(ContrastRatio, CountsAsTheGuidelinesDo) {
    EXPECT_DOUBLE_EQ(ContrastRatio(Qt::black, Qt::white), 21.0);
    EXPECT_DOUBLE_EQ(ContrastRatio(Qt::white, Qt::black), 21.0);
    EXPECT_DOUBLE_EQ(ContrastRatio(QColor(100, 100, 100), QColor(100, 100, 100)), 1.0);
    EXPECT_NEAR(ContrastRatio(QColor(118, 118, 118), Qt::white), 4.54, 0.01);
}

TEST(FocusFrameColor, IsTheHighlightWhereItStandsOutElseTheText) {
    QPalette palette;
    palette.setColor(QPalette::Highlight, QColor(42, 130, 218));
    palette.setColor(QPalette::WindowText, QColor(230, 230, 230));
    EXPECT_EQ(FocusFrameColor(palette, QColor(35, 35, 35)), QColor(42, 130, 218));
    // A highlight close to the background, as some themes have on their buttons.
    EXPECT_EQ(FocusFrameColor(palette, QColor(50, 120, 200)), QColor(230, 230, 230));
}

// How many pixels of picture have exactly the colour wanted.
int PixelsOf(const QImage& picture, const QColor& wanted) {
    int count = 0;
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x)
            count += picture.pixelColor(x, y).rgb() == wanted.rgb() ? 1 : 0;
    return count;
}

class FocusFrameTest : public ::testing::TestWithParam<Look> {};

// Tabbed to, an option and a button each show a frame in a colour that stands out, all round.
TEST_P(FocusFrameTest, AControlTabbedToShowsAFrameThatStandsOut) {
    const DesktopLook look(GetParam());
    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    auto* start = new QCheckBox(QStringLiteral("&Start"), &window);
    auto* option = new QRadioButton(QStringLiteral("&All Frames"), &window);
    auto* button = new QPushButton(QStringLiteral("&Save"), &window);
    for (QWidget* control : std::initializer_list<QWidget*>{start, option, button})
        layout->addWidget(control);
    window.show();
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window, kWindowSystemMilliseconds));
    start->setFocus();
    const QColor background = window.palette().color(QPalette::Window);
    for (QWidget* control : std::initializer_list<QWidget*>{option, button}) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        ASSERT_EQ(QApplication::focusWidget(), control);
        const QImage picture = control->grab().toImage();
        const QColor frame = FocusFrameColor(control->palette(), background);
        EXPECT_GE(ContrastRatio(frame, background), 3.0);
        // Two pixels wide round the text at the least: twice the perimeter of its height.
        const int height = control->fontMetrics().height();
        EXPECT_GE(PixelsOf(picture, frame), 2 * 2 * (height + control->fontMetrics().horizontalAdvance(QStringLiteral("Save"))))
            << control->metaObject()->className();
    }
}

INSTANTIATE_TEST_SUITE_P(Palettes, FocusFrameTest,
                         ::testing::Values(Look{9}, Look{11}, Look{11, Palette::Dark}, Look{14, Palette::Dark}),
                         [](const ::testing::TestParamInfo<Look>& each) { return each.param.Name(); });

class IndicatorTest : public ::testing::TestWithParam<double> {};

// The circle of an option and the box of a check box reach from the text's top to below its
// baseline, at any font size.
TEST_P(IndicatorTest, IndicatorsAreAsTallAsTheirText) {
    const DesktopLook look(Look{GetParam()});
    QRadioButton option(QStringLiteral("Selected Frame"));
    QCheckBox check(QStringLiteral("Wireframe"));
    for (QAbstractButton* control : std::initializer_list<QAbstractButton*>{&option, &check}) {
        QStyleOptionButton styleOption;
        styleOption.initFrom(control);
        const bool round = control == &option;
        const QRect indicator = control->style()->subElementRect(
            round ? QStyle::SE_RadioButtonIndicator : QStyle::SE_CheckBoxIndicator, &styleOption, control);
        EXPECT_GE(indicator.height(), control->fontMetrics().ascent()) << control->metaObject()->className();
        EXPECT_EQ(indicator.width(), indicator.height());
    }
}

INSTANTIATE_TEST_SUITE_P(SystemFonts, IndicatorTest, ::testing::Values(9.0, 11.0, 14.0, 20.0),
                         [](const ::testing::TestParamInfo<double>& each) { return std::to_string(static_cast<int>(each.param)) + "pt"; });

} // namespace
} // namespace quorvel::test
