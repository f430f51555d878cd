// quorvel-cli's entry: the arguments and the settings file as the platform gives them, then the
// command line's own logic. No toolkit: the tool runs where no Qt is installed.
#include <cstdlib>
#include <iostream>
#include <optional>
#include <string>
#include <vector>

#ifdef _WIN32
#include <windows.h>
// After windows.h, which they need.
#include <fcntl.h>
#include <io.h>
#include <shellapi.h>
#include <shlobj.h>
#endif

#include "cli/cli.h"
#include "io/file_system.h"
#include "io/stop_signals.h"
#include "platform/ini_settings_store.h"

namespace {

#ifdef _WIN32
std::string Utf8(const wchar_t* text) {
    const int size = WideCharToMultiByte(CP_UTF8, 0, text, -1, nullptr, 0, nullptr, nullptr);
    if (size <= 1)
        return {};
    std::string utf8(static_cast<std::size_t>(size), '\0');
    WideCharToMultiByte(CP_UTF8, 0, text, -1, utf8.data(), size, nullptr, nullptr);
    utf8.pop_back(); // the terminating null
    return utf8;
}

// Narrow argv holds the arguments in the ANSI code page, with a best-fit stand-in for every
// character it lacks ("模型" becomes "??"): the wide command line has them as typed.
std::vector<std::string> Arguments(int /*argc*/, char** /*argv*/) {
    std::vector<std::string> args;
    int count = 0;
    wchar_t** wide = CommandLineToArgvW(GetCommandLineW(), &count);
    if (wide == nullptr)
        return args;
    for (int i = 1; i < count; ++i)
        args.push_back(Utf8(wide[i]));
    LocalFree(wide);
    return args;
}

// The roaming application data folder, where QSettings keeps the window programs' INI file.
std::optional<std::string> ConfigFolder() {
    PWSTR folder = nullptr;
    std::optional<std::string> path;
    if (SUCCEEDED(SHGetKnownFolderPath(FOLDERID_RoamingAppData, 0, nullptr, &folder)))
        path = Utf8(folder);
    CoTaskMemFree(folder);
    return path;
}

// Messages name files in UTF-8; a console shows them so only in the UTF-8 code page. The
// console's own one comes back when the program ends, for the commands run after it. Output
// that goes to a file or a pipe keeps the bytes it has on every platform: LF line ends.
class Utf8Console {
public:
    Utf8Console() : m_previous(GetConsoleOutputCP()) {
        SetConsoleOutputCP(CP_UTF8);
        for (FILE* stream : {stdout, stderr}) {
            if (GetFileType(reinterpret_cast<HANDLE>(_get_osfhandle(_fileno(stream)))) != FILE_TYPE_CHAR)
                _setmode(_fileno(stream), _O_BINARY);
        }
    }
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
#else
// argv holds the file system's own bytes, which a conversion would spoil where they are not
// valid UTF-8.
std::vector<std::string> Arguments(int argc, char** argv) {
    return {argv + 1, argv + argc};
}

std::optional<std::string> ConfigFolder() {
    return quorvel::XdgConfigFolder(std::getenv("XDG_CONFIG_HOME"), std::getenv("HOME"));
}
#endif

} // namespace

int main(int argc, char** argv) {
    quorvel::file_system::IgnoreFileSizeSignal();
    quorvel::StopSavesOnSignals();
#ifdef _WIN32
    const Utf8Console console;
#endif
    const std::optional<std::string> folder = ConfigFolder();
    quorvel::IniSettingsStore settings(folder ? quorvel::IniPathIn(*folder) : std::string());
    return quorvel::RunCli(Arguments(argc, argv), std::cout, std::cerr, settings);
}
