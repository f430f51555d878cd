// The settings store read straight from the INI file that the window programs write through
// QSettings, so that quorvel-cli takes the stored Preferences without linking Qt.
#pragma once

#include <cstddef>
#include <map>
#include <optional>
#include <string>
#include <string_view>

#include "platform/settings_store.h"

namespace quorvel {

// Where QSettings keeps the user's INI file of application "Quorvel" (organisation "Quorvel")
// under the user's configuration folder: FOLDER/Quorvel/Quorvel.ini. The folder is %APPDATA%
// on Windows (the caller asks the system for it) and, elsewhere, XDG_CONFIG_HOME, or
// HOME/.config when XDG_CONFIG_HOME is unset or not an absolute path.
std::string IniPathIn(const std::string& configFolder);
std::optional<std::string> XdgConfigFolder(const char* xdgConfigHome, const char* home);

// The values of an INI file's text as QSettings reads them: "section/key" to text. Sections,
// keys and values are unescaped as QSettings escapes them (%XX and %UXXXX in names, quotes,
// backslash escapes and \x/octal codes in values, "@@" for a leading "@"); a value that
// QSettings would read as a list of several texts reads as empty text, as its toString() is.
std::map<std::string, std::string, std::less<>> ParseQtIni(std::string_view text);

// A read-only store: the command line takes the stored choices and never changes them.
class IniSettingsStore final : public SettingsStore {
public:
    // The values of the file at path (UTF-8). A file that is missing, not a regular file, or
    // larger than a settings file can be (a FIFO, a device, a link to /dev/zero) gives no
    // values: every Get then returns its default, and nothing is said.
    explicit IniSettingsStore(const std::string& path);
    // The values of INI text.
    static IniSettingsStore FromText(std::string_view text);

    std::string Get(const std::string& section, const std::string& key,
                    const std::string& defaultText) const override;
    // The command line never writes settings.
    void Set(const std::string& section, const std::string& key, const std::string& text) override;

    // The most bytes a settings file is read for.
    static constexpr std::size_t kMostBytes = 16 * 1024;

private:
    IniSettingsStore() = default;
    std::map<std::string, std::string, std::less<>> m_values;
};

} // namespace quorvel
