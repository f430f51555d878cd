#include <QCoreApplication>
#include <QStringList>
#include <iostream>

#ifdef _WIN32
#include <windows.h>
#endif

#include "cli/cli.h"
#include "io/file_system.h"
#include "platform/qt_settings_store.h"

namespace {

// The arguments after the program's name, as UTF-8 paths and words. On Windows they come
// from Qt, which has them wide as the system gave them: argv there holds them in the ANSI
// code page, with a best-fit stand-in for every character it lacks. Elsewhere argv holds the
// file system's own bytes, which Qt would spoil where they are not valid UTF-8.
std::vector<std::string> Arguments(int argc, char** argv) {
    std::vector<std::string> args;
#ifdef _WIN32
    (void)argc;
    (void)argv;
    const QStringList arguments = QCoreApplication::arguments();
    for (qsizetype i = 1; i < arguments.size(); ++i)
        args.push_back(arguments[i].toStdString());
#else
    args.assign(argv + 1, argv + argc);
#endif
    return args;
}

#ifdef _WIN32
// Messages name files in UTF-8; a console shows them so only in the UTF-8 code page. The
// console's own one comes back when the program ends, for the commands run after it.
class Utf8Console {
public:
    Utf8Console() : m_previous(GetConsoleOutputCP()) { SetConsoleOutputCP(CP_UTF8); }
    ~Utf8Console() {
        std::cout.flush(); // the console turns bytes into characters as they are written
        std::cerr.flush();
        if (m_previous != 0)
            SetConsoleOutputCP(m_previous);
    }
    Utf8Console(const Utf8Console&) = delete;
    Utf8Console& operator=(const Utf8Console&) = delete;

private:
    UINT m_previous;
};
#endif

} // namespace

int main(int argc, char** argv) {
    quorvel::file_system::IgnoreFileSizeSignal();
    QCoreApplication app(argc, argv); // QSettings wants an application object
#ifdef _WIN32
    const Utf8Console console;
#endif
    quorvel::QtSettingsStore settings;
    return quorvel::RunCli(Arguments(argc, argv), std::cout, std::cerr, settings);
}
