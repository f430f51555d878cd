// Dottrin: shows, remembers and sets the user's decimal separator.
#include <QApplication>
#include <QIcon>
#include <iostream>

#include "decimal/decimal_window.h"
#include "decimal/user_regional_settings.h"
#include "io/file_system.h"
#include "platform/desktop_style.h"
#include "platform/info_options.h"
#include "platform/qt_settings_store.h"

namespace {

// The raw string opens right before "usage:" and closes after a line break, so the text has no
// blank first line and ends its last one.
constexpr const char* kUsage = R"(usage: Dottrin [OPTION]

Shows, sets and restores the decimal separator of your regional settings in a window.

  -h, --help       print this text and exit
  -V, --version    print the program's name and version and exit
)";

} // namespace

int main(int argc, char** argv) {
    // Runs before QApplication exists, so help and version need no display. The test is whether
    // there is an answer, not its value: a status of 0 still ends the program here.
    if (const auto answered =
            quorvel::AnswerInfoOption({argv + 1, argv + argc}, "Dottrin", QUORVEL_VERSION, kUsage, std::cout))
        return *answered;

    quorvel::file_system::IgnoreFileSizeSignal();
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Dottrin"));
    QApplication::setApplicationVersion(QStringLiteral(QUORVEL_VERSION));
    QApplication::setDesktopFileName(QStringLiteral(QUORVEL_DESKTOP_ID));
    QApplication::setWindowIcon(QIcon(QStringLiteral(":/decimal/dottrin" QUORVEL_ICON_SUFFIX)));
    quorvel::UseDesktopStyle();

    quorvel::QtSettingsStore store;
    // Declared before the window, which is handed a reference to the object, so it is destroyed
    // after the window.
    const auto regional = quorvel::UserRegionalSettings();
    quorvel::DecimalWindow form(store, *regional);
    form.show();
    // Blocks until the event loop ends, by default when the last window closes.
    return QApplication::exec();
}
