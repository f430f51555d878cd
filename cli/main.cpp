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
#include <shellapi.h>
#include <shlobj.h>

#include <algorithm>
#include <streambuf>
#include <string_view>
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

std::wstring Wide(const std::string& utf8) {
    const int size = MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), nullptr, 0);
    std::wstring wide(static_cast<std::size_t>(size), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), wide.data(), size);
    return wide;
}

// The files a pattern names in its folder, as cmd.exe's own "dir" would find them, sorted; the
// folder part stays as typed.
std::vector<std::string> Expand(const std::string& pattern) {
    std::vector<std::string> files;
    const std::size_t last = pattern.find_last_of("/\\");
    const std::string folder = last == std::string::npos ? std::string() : pattern.substr(0, last + 1);
    WIN32_FIND_DATAW found{};
    const HANDLE search = FindFirstFileW(Wide(pattern).c_str(), &found);
    if (search == INVALID_HANDLE_VALUE)
        return files;
    do {
        if ((found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0)
            files.push_back(folder + Utf8(found.cFileName));
    } while (FindNextFileW(search, &found));
    FindClose(search);
    std::sort(files.begin(), files.end());
    return files;
}

// Text for the console goes to it as UTF-16 through WriteConsoleW, so that "café" and "模型"
// show right whatever its code page (which is never changed, so nothing needs restoring when
// the program ends or Ctrl+C stops it). Text for a file or a pipe is the UTF-8 bytes, with the
// LF line ends it has on every platform, so that scripts in Git Bash or WSL see no CR.
class ConsoleBuffer final : public std::streambuf {
public:
    explicit ConsoleBuffer(DWORD which) : m_handle(GetStdHandle(which)) {
        DWORD mode = 0;
        m_console = GetConsoleMode(m_handle, &mode) != 0;
    }
    ~ConsoleBuffer() override { sync(); }
    ConsoleBuffer(const ConsoleBuffer&) = delete;
    ConsoleBuffer& operator=(const ConsoleBuffer&) = delete;

protected:
    int_type overflow(int_type c) override {
        if (c != traits_type::eof()) {
            m_pending.push_back(static_cast<char>(c));
            if (c == '\n')
                sync();
        }
        return traits_type::not_eof(c);
    }
    std::streamsize xsputn(const char* text, std::streamsize count) override {
        m_pending.append(text, static_cast<std::size_t>(count));
        if (m_pending.find('\n') != std::string::npos)
            sync();
        return count;
    }
    int sync() override {
        if (m_pending.empty())
            return 0;
        bool ok = true;
        if (m_console) {
            // Only whole characters: a sequence cut at the end waits for its other bytes.
            std::size_t whole = m_pending.size();
            std::size_t back = 0;
            while (back < 4 && back < whole &&
                   (static_cast<unsigned char>(m_pending[whole - 1 - back]) & 0xC0) == 0x80)
                ++back;
            if (back < whole && static_cast<unsigned char>(m_pending[whole - 1 - back]) >= 0xC0) {
                const unsigned char lead = static_cast<unsigned char>(m_pending[whole - 1 - back]);
                const std::size_t length = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : 2;
                if (back + 1 < length)
                    whole -= back + 1;
            }
            const std::wstring wide = Wide(m_pending.substr(0, whole));
            DWORD written = 0;
            ok =
                WriteConsoleW(m_handle, wide.data(), static_cast<DWORD>(wide.size()), &written, nullptr) != 0;
            m_pending.erase(0, whole);
        } else {
            std::string_view rest = m_pending;
            while (ok && !rest.empty()) {
                DWORD written = 0;
                ok =
                    WriteFile(m_handle, rest.data(), static_cast<DWORD>(rest.size()), &written, nullptr) != 0;
                rest.remove_prefix(written);
            }
            m_pending.clear();
        }
        return ok ? 0 : -1;
    }

private:
    HANDLE m_handle;
    bool m_console = false;
    std::string m_pending;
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
    const std::optional<std::string> folder = ConfigFolder();
    quorvel::IniSettingsStore settings(folder ? quorvel::IniPathIn(*folder) : std::string());
#ifdef _WIN32
    ConsoleBuffer outBuffer(STD_OUTPUT_HANDLE);
    ConsoleBuffer errBuffer(STD_ERROR_HANDLE);
    std::ostream out(&outBuffer);
    std::ostream err(&errBuffer);
    const int exit = quorvel::RunCli(Arguments(argc, argv), out, err, settings, &Expand);
    out.flush();
    err.flush();
    return exit;
#else
    return quorvel::RunCli(Arguments(argc, argv), std::cout, std::cerr, settings);
#endif
}
