// The About box: its texts, its picture, and the keys that close it.
#include <gtest/gtest.h>

#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QTest>

#include "tests/aboutfix/widget_lookup.h"
#include "tests/support/access_check.h"
#include "tests/support/desktop_look.h"
#include "ui/about_box.h"

namespace quorvel::test {
namespace {

// The box has no parent and is held by a QPointer, which turns null once the box is destroyed.
// That lets a test tell a hidden box from one that is gone; a test that does not close its box
// deletes it at the end.
QPointer<AboutBox> ShowAbout() {
    QPointer<AboutBox> box = new AboutBox;
    box->show();
    return box;
}

TEST(AboutBox, ShowsTheProgramsIdentityOnEveryOpening) {
    const std::pair<const char*, const char*> texts[] = {
        {"lblTitle", "Quorvel"},
        {"lblVersion", "Version 1.2.2"},
        {"lblDescription", "A program for reading SMF files"}};
    // The second round builds a new box after the first is destroyed, so a text filled in for the
    // first opening alone would fail here.
    for (int opening = 1; opening <= 2; ++opening) {
        QPointer<AboutBox> box = ShowAbout();
        EXPECT_EQ(box->windowTitle(), "About Quorvel") << "opening " << opening;
        for (const auto& [name, text] : texts)
            EXPECT_EQ(Find<QLabel>(box, name)->text(), text) << name << ", opening " << opening;
        EXPECT_EQ(Find<QPushButton>(box, "cmdOK")->text(), "OK");
        box->close();
        DeleteClosedWindows();
        EXPECT_FALSE(box);
    }
}

TEST(AboutBox, IsASmallToolWindow) {
    QPointer<AboutBox> box = ShowAbout();
    const TwipsScale& twips = box->Twips();
    // By the plain measure of 1440 twips to the inch and 96 pixels to the inch, this is 279 by 166
    // pixels. The expected size goes through the box's own scale, so the check does not depend on
    // that density.
    EXPECT_EQ(box->size(), QSize(twips.Px(4185), twips.Px(2490)));
    // Equal smallest and largest sizes are what keep the user from resizing the box.
    EXPECT_EQ(box->minimumSize(), box->maximumSize());
    EXPECT_EQ(box->windowType(), Qt::Tool);
    EXPECT_FALSE(box->windowFlags().testFlag(Qt::WindowMinimizeButtonHint));
    EXPECT_FALSE(box->windowFlags().testFlag(Qt::WindowMaximizeButtonHint));
    EXPECT_FALSE(box->isModal());

    EXPECT_TRUE(Find<QPushButton>(box, "cmdOK")->isDefault());

    const QLabel* picIcon = Find<QLabel>(box, "picIcon");
    const int side = twips.Px(540);
    EXPECT_EQ(picIcon->size(), QSize(side, side));
    const QPixmap picture = picIcon->pixmap();
    ASSERT_FALSE(picture.isNull()) << "the program icon is missing from the resources";
    // This size is the pixel size divided by the picture's device pixel ratio, so a sharper
    // picture on a dense screen still passes.
    EXPECT_EQ(picture.deviceIndependentSize(), QSizeF(side, side));
    delete box.data();
}

TEST(AboutBox, EveryControlHasAName) {
    QPointer<AboutBox> box = ShowAbout();
    ExpectEveryControlNamed(box);
    EXPECT_EQ(AccessibleName(Find<QLabel>(box, "picIcon")), "Program icon");
    delete box.data();
}

TEST(AboutBox, TakesItsColoursFromThePalette) {
    // Made before the box, so the box is built under the dark look, and still in scope when the
    // box is deleted.
    const DesktopLook dark(Look{9, Palette::Dark});
    QPointer<AboutBox> box = ShowAbout();
    for (const char* name : {"lblTitle", "lblVersion", "lblDescription"})
        EXPECT_EQ(Find<QLabel>(box, name)->palette().color(QPalette::WindowText),
                  DarkPalette().color(QPalette::WindowText))
            << name;
    delete box.data();
}

struct Key {
    Qt::Key key;
    const char* name;
};

// GoogleTest finds this by argument-dependent lookup and prints the name in place of the struct's
// bytes.
void PrintTo(const Key& key, std::ostream* out) {
    *out << key.name;
}

class AboutBoxKey : public ::testing::TestWithParam<Key> {};

TEST_P(AboutBoxKey, ClosesAndUnloadsTheBox) {
    QPointer<AboutBox> box = ShowAbout();
    // Without an active window there may be no focus widget, and the key below would have no
    // target.
    QApplication::setActiveWindow(box);
    ASSERT_TRUE(QTest::qWaitForWindowActive(box));
    QWidget* focused = QApplication::focusWidget();
    ASSERT_NE(focused, nullptr);

    // The key goes to the focused control rather than to the box, so the way from that control to
    // the closing is tested too.
    QTest::keyClick(focused, GetParam().key);

    EXPECT_FALSE(box->isVisible());
    DeleteClosedWindows();
    EXPECT_FALSE(box);
}

INSTANTIATE_TEST_SUITE_P(Keys, AboutBoxKey,
                         ::testing::Values(Key{Qt::Key_Return, "Return"}, Key{Qt::Key_Enter, "Enter"},
                                           Key{Qt::Key_Escape, "Escape"}),
                         [](const ::testing::TestParamInfo<Key>& each) { return each.param.name; });

TEST(AboutBox, OkClosesAndUnloadsTheBox) {
    QPointer<AboutBox> box = ShowAbout();
    QTest::mouseClick(Find<QPushButton>(box, "cmdOK"), Qt::LeftButton);
    EXPECT_FALSE(box->isVisible());
    DeleteClosedWindows();
    EXPECT_FALSE(box);
}

} // namespace
} // namespace quorvel::test
