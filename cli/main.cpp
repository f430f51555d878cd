#include <QCoreApplication>
#include <iostream>

#include "cli/cli.h"
#include "operations/file_system.h"
#include "platform/qt_settings_store.h"

int main(int argc, char** argv) {
    quorvel::file_system::IgnoreFileSizeSignal();
    QCoreApplication app(argc, argv); // QSettings wants an application object
    std::vector<std::string> args(argv + 1, argv + argc);
    quorvel::QtSettingsStore settings;
    return quorvel::RunCli(args, std::cout, std::cerr, settings);
}
