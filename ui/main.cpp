// Quorvel: the main window on the user's settings store.
#include <QApplication>

#include "operations/file_system.h"
#include "platform/qt_settings_store.h"
#include "ui/main_window.h"

int main(int argc, char** argv) {
    quorvel::file_system::IgnoreFileSizeSignal();
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Quorvel"));
    QApplication::setApplicationVersion(QStringLiteral(QUORVEL_VERSION));

    quorvel::QtSettingsStore store;
    quorvel::FrmProj window(store);
    window.show();
    return QApplication::exec();
}
