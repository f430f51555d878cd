// Dottrin's window as a picture, to look at, at the system fonts 9, 11 and 14 points and with a
// dark palette: build/screenshots/Dottrin_11pt.png and so on.
#include "decimal/decimal_window.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QPixmap>
#include <QTest>

#include "tests/decimal/fake_regional_settings.h"
#include "tests/support/desktop_look.h"
#include "tests/support/test_support.h"

namespace quorvel {
namespace {

using test::Look;
using test::Palette;

class DecimalWindowScreenshot : public ::testing::TestWithParam<Look> {};

TEST_P(DecimalWindowScreenshot, WritesDottrinPng) {
    // The look has to be in place before the window is built, and, being declared first, it
    // outlives the window.
    const test::DesktopLook look(GetParam());
    test::MemorySettingsStore store;
    test::FakeRegionalSettings regional{","};
    test::RecordingPrompter prompter;
    DecimalWindow form(store, regional, prompter);
    form.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));

    const QString folder = QStringLiteral(QUORVEL_SCREENSHOT_DIR);
    // mkpath also succeeds when the folder is already there, so repeated runs pass.
    ASSERT_TRUE(QDir().mkpath(folder));
    const QPixmap picture = form.grab();
    // The picture counts device pixels and the form logical ones: at a ratio of 2, a form of 300
    // by 200 gives 600 by 400.
    EXPECT_EQ(picture.size(), form.size() * picture.devicePixelRatio());
    EXPECT_TRUE(picture.save(
        folder + QStringLiteral("/Dottrin_%1.png").arg(QString::fromStdString(GetParam().Name()))));
}

// Name() ends both the test name and the picture's file name, so it must differ between the two
// looks of 11 points.
INSTANTIATE_TEST_SUITE_P(Looks, DecimalWindowScreenshot,
                         ::testing::Values(Look{9}, Look{11}, Look{14}, Look{11, Palette::Dark}),
                         [](const ::testing::TestParamInfo<Look>& each) { return each.param.Name(); });

} // namespace
} // namespace quorvel
