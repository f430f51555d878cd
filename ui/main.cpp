// Quorvel: the main window on the user's settings store; "Quorvel FILE.smf" opens the file on
// the Format panel.
#include <QApplication>
#include <QCommandLineParser>
#include <QDir>
#include <QFileInfo>
#include <QTimer>
#include <iostream>

#include "io/file_system.h"
#include "io/stop_signals.h"
#include "platform/desktop_style.h"
#include "platform/info_options.h"
#include "platform/qt_settings_store.h"
#include "ui/main_window.h"
#include "viewer/preview_window.h"

namespace {

constexpr const char* kUsage = R"(usage: Quorvel [OPTION] [FILE]

Converts, cuts apart and joins SMF model files in a window; FILE, an SMF file, opens on the
Format panel.

  -h, --help       print this text and exit
  -V, --version    print the program's name and version and exit

The options of the Qt toolkit (such as -style NAME) are accepted too.
quorvel-cli does the same work from the command line.
)";

} // namespace

int main(int argc, char** argv) {
    if (const auto answered =
            quorvel::AnswerInfoOption({argv + 1, argv + argc}, "Quorvel", QUORVEL_VERSION, kUsage, std::cout))
        return *answered;

    quorvel::file_system::IgnoreFileSizeSignal();
    quorvel::StopSavesOnSignals();
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Quorvel"));
    QApplication::setApplicationVersion(QStringLiteral(QUORVEL_VERSION));
    QApplication::setDesktopFileName(QStringLiteral(QUORVEL_DESKTOP_ID));
    quorvel::UseDesktopStyle();

    // FILE, and a fault for an option it does not know; the usage and the version have been
    // answered above, without a display.
    QCommandLineParser arguments;
    arguments.process(app);

    quorvel::QtSettingsStore store;
    quorvel::MainWindow window(store);
    window.UsePreviews(quorvel::MakePreviewWindow);
    window.show();
    if (const QStringList files = arguments.positionalArguments(); !files.isEmpty()) {
        const std::string path =
            QDir::toNativeSeparators(QFileInfo(files.front()).absoluteFilePath()).toStdString();
        // Once the window is up, so that a fault's message stands in front of it.
        QTimer::singleShot(0, &window, [&window, path] { window.OpenFile(path); });
    }
    return QApplication::exec();
}
