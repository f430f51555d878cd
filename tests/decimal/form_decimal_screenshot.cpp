// Dottrin's window as a picture, to look at: build/screenshots/Dottrin.png.
#include "decimal/form_decimal.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QPixmap>
#include <QTest>

#include "tests/decimal/fake_regional_settings.h"
#include "tests/support/test_support.h"

namespace quorvel {
namespace {

// Shows the form over in-memory settings and a fake separator of a comma, then saves what it looks
// like as a PNG in the screenshot folder.
TEST(FormDecimalScreenshot, WritesDottrinPng) {
    test::MemorySettingsStore store;
    test::FakeRegionalSettings regional{","};
    test::RecordingPrompter prompter;
    FormDecimal form(store, regional, prompter);
    form.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));

    const QString folder = QStringLiteral(QUORVEL_SCREENSHOT_DIR);
    ASSERT_TRUE(QDir().mkpath(folder));
    const QPixmap picture = form.grab();
    // The picture counts device pixels and the form logical ones: at ratio 2, a width of 300 gives
    // 600.
    EXPECT_EQ(picture.size(), form.size() * picture.devicePixelRatio());
    EXPECT_TRUE(picture.save(folder + QStringLiteral("/Dottrin.png")));
}

} // namespace
} // namespace quorvel
