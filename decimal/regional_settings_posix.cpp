#ifndef _WIN32

#include "decimal/regional_settings_posix.h"

#include <clocale>
#include <cstdlib>
#include <memory>
#include <optional>
#include <system_error>
#include <utility>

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

DecimalWrite Refused(std::string reason) {
    return {DecimalWrite::Outcome::Refused, std::move(reason)};
}

// Why what lies at the record's place is no record of Dottrin's, to be left as it is; empty
// when it is one, or when nothing is there.
std::string NoRecordOfOurs(const std::filesystem::path& file) {
    std::error_code error;
    const std::filesystem::file_status status = std::filesystem::status(file, error);
    if (status.type() == std::filesystem::file_type::not_found)
        return {};
    const std::string name = Utf8FromPath(file);
    if (error)
        return "cannot look at " + name + ": " + error.message();
    if (status.type() != std::filesystem::file_type::regular)
        return name + " is not a regular file; Dottrin leaves it as it is";
    const std::uintmax_t size = std::filesystem::file_size(file, error);
    if (error)
        return "cannot look at " + name + ": " + error.message();
    if (size > kMostRecordBytes)
        return name + " holds more than a separator (over 4 KiB); Dottrin leaves it as it is";
    return {};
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

DecimalWrite PosixRegionalSettings::WriteDecimal(LocaleId /*locale*/, const std::string& text) {
    if (text.empty() || text.find_first_of(std::string("\r\n\0", 3)) != std::string::npos)
        return {DecimalWrite::Outcome::NotASeparator, {}};
    if (m_file.empty())
        return Refused(
            "there is no configuration folder to keep it in (neither XDG_CONFIG_HOME nor HOME is set)");
    std::error_code error;
    std::filesystem::create_directories(m_file.parent_path(), error);
    if (error)
        return Refused("cannot make the folder " + Utf8FromPath(m_file.parent_path()) + ": " +
                       error.message());
    // What is there is looked at first, and again under the record's lock right before the new
    // one takes its place, so that nothing put there meanwhile is written over either.
    std::string notOurs = NoRecordOfOurs(m_file);
    if (!notOurs.empty())
        return Refused(notOurs);
    AtomicFile record(Utf8FromPath(m_file));
    record.Write(text + '\n');
    const WriteResult written = record.Commit([&] { return notOurs = NoRecordOfOurs(m_file); });
    if (!written) // the old separator stays in force
        return Refused(!notOurs.empty() ? notOurs
                                        : "cannot write " + Utf8FromPath(m_file) + ": " + written.fault);
    return {};
}

std::unique_ptr<RegionalSettings> UserRegionalSettings() {
    return std::make_unique<PosixRegionalSettings>(UserConfigFolder());
}

} // namespace quorvel

#endif
