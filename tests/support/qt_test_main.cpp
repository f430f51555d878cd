// GoogleTest under a QApplication on the offscreen platform, so widget tests need no display,
// in the programs' style.
#include <gtest/gtest.h>

#include <QApplication>

#include "platform/desktop_style.h"

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    ::testing::InitGoogleTest(&argc, argv);
    QApplication app(argc, argv);
    // The windows look as the programs show them.
    quorvel::UseDesktopStyle();
    return RUN_ALL_TESTS();
}
