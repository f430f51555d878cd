// Quorvel: the main window on the user's settings store; "Quorvel FILE.smf" opens the file on
// the Format panel.
#include <QApplication>
#include <QCommandLineParser>
#include <QDir>
#include <QFileInfo>
#include <QTimer>

#include "operations/file_system.h"
#include "platform/qt_settings_store.h"
#include "ui/main_window.h"

int main(int argc, char** argv) {
    quorvel::file_system::IgnoreFileSizeSignal();
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Quorvel"));
    QApplication::setApplicationVersion(QStringLiteral(QUORVEL_VERSION));

    QCommandLineParser arguments;
    arguments.setApplicationDescription(QStringLiteral("Works on SMF model files."));
    arguments.addHelpOption();
    arguments.addVersionOption();
    arguments.addPositionalArgument(QStringLiteral("FILE"),
                                    QStringLiteral("An SMF file to open on the Format panel."),
                                    QStringLiteral("[FILE]"));
    arguments.process(app);

    quorvel::QtSettingsStore store;
    quorvel::FrmProj window(store);
    window.show();
    if (const QStringList files = arguments.positionalArguments(); !files.isEmpty()) {
        const std::string path =
            QDir::toNativeSeparators(QFileInfo(files.front()).absoluteFilePath()).toStdString();
        // Once the window is up, so that a fault's message stands in front of it.
        QTimer::singleShot(0, &window, [&window, path] { window.OpenFile(path); });
    }
    return QApplication::exec();
}
