#ifndef _WIN32

#include "decimal/regional_settings_posix.h"

#include <clocale>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <optional>
#include <system_error>

#include <langinfo.h>

#include "decimal/user_regional_settings.h"
#include "io/atomic_file.h"
#include "io/file_bytes.h"
#include "io/utf8_path.h"

namespace quorvel {

namespace {

constexpr const char* kSeparatorFileName = "decimal-separator";

// A record is one short line; anything larger is no record of ours.
constexpr std::size_t kMostRecordBytes = 4096;

// The separator is the file's first line; its line end belongs to the file. Only a small
// regular file is read, opened without blocking: a FIFO, a device or a huge file there reads as
// no record at all.
std::string FileText(const std::filesystem::path& file) {
    const std::optional<std::string> whole = ReadSmallFile(Utf8FromPath(file), kMostRecordBytes);
    if (!whole)
        return {};
    std::string text = whole->substr(0, whole->find('\n'));
    if (!text.empty() && text.back() == '\r')
        text.pop_back();
    return text;
}

} // namespace

std::filesystem::path UserConfigFolder() {
    const char* xdg = std::getenv("XDG_CONFIG_HOME");
    if (xdg != nullptr && std::filesystem::path(xdg).is_absolute())
        return xdg;
    const char* home = std::getenv("HOME");
    if (home != nullptr && *home != '\0')
        return std::filesystem::path(home) / ".config";
    return {};
}

std::string EnvironmentNumericDecimal() {
    // A locale object of its own leaves the process's locale as it is.
    const locale_t numeric = newlocale(LC_NUMERIC_MASK, "", locale_t{});
    if (numeric == locale_t{})
        return ".";
    const char* point = nl_langinfo_l(RADIXCHAR, numeric);
    std::string decimal = point != nullptr ? point : "";
    freelocale(numeric);
    return decimal;
}

PosixRegionalSettings::PosixRegionalSettings(std::filesystem::path configFolder) {
    if (!configFolder.empty())
        m_file = std::move(configFolder) / "Quorvel" / kSeparatorFileName;
}

LocaleId PosixRegionalSettings::UserLocaleId() const {
    return 0;
}

std::string PosixRegionalSettings::ReadDecimal(LocaleId /*locale*/) const {
    if (!m_file.empty()) {
        std::string own = FileText(m_file);
        if (!own.empty())
            return own;
    }
    return EnvironmentNumericDecimal();
}

std::string PosixRegionalSettings::OwnRecord() const {
    return Utf8FromPath(m_file);
}

void PosixRegionalSettings::WriteDecimal(LocaleId /*locale*/, const std::string& text) {
    if (m_file.empty() || text.empty() || text.find_first_of(std::string("\r\n\0", 3)) != std::string::npos)
        return;
    std::error_code error;
    std::filesystem::create_directories(m_file.parent_path(), error);
    if (!error)
        WriteFileAtomically(Utf8FromPath(m_file), text + '\n'); // a failed write leaves the old separator
}

std::unique_ptr<RegionalSettings> UserRegionalSettings() {
    return std::make_unique<PosixRegionalSettings>(UserConfigFolder());
}

} // namespace quorvel

#endif
