#include "platform/qt_settings_store.h"

#include <QStandardPaths>
#include <filesystem>
#include <system_error>

#include "io/file_bytes.h"
#include "io/utf8_path.h"

namespace quorvel {

namespace {

// A settings file is a few lines; anything larger is no file of ours.
constexpr std::size_t kMostSettingsBytes = std::size_t{64} << 10;

// Whether QSettings may open the file at path: there is none yet, or it is a small regular
// file. A FIFO would hang the program in the open, a device or a huge file fill its memory.
bool SafeToOpen(const QString& path) {
    const std::string utf8 = path.toStdString();
    std::error_code ec;
    const std::filesystem::file_status status = std::filesystem::status(PathFromUtf8(utf8), ec);
    if (status.type() == std::filesystem::file_type::not_found)
        return true;
    return !ec && ReadSmallFile(utf8, kMostSettingsBytes).has_value();
}

// The user's INI file, where QSettings keeps it for the application "Quorvel".
QString UserIniPath() {
#ifdef _WIN32
    return QSettings(QSettings::IniFormat, QSettings::UserScope, QStringLiteral("Quorvel"), QStringLiteral("Quorvel"))
        .fileName();
#else
    // Asking QSettings would open the file already.
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
           QStringLiteral("/Quorvel/Quorvel.ini");
#endif
}

// None when the file is not safe to open: the program then runs on the defaults and never
// writes over what is there.
std::unique_ptr<QSettings> OpenIni(const QString& path) {
    if (!SafeToOpen(path))
        return nullptr;
    return std::make_unique<QSettings>(path, QSettings::IniFormat);
}

QString KeyPath(const std::string& section, const std::string& key) {
    return QString::fromStdString(section) + QLatin1Char('/') + QString::fromStdString(key);
}

} // namespace

QtSettingsStore::QtSettingsStore() : m_settings(OpenIni(UserIniPath())) {}

QtSettingsStore::QtSettingsStore(const QString& iniPath) : m_settings(OpenIni(iniPath)) {}

std::string QtSettingsStore::Get(const std::string& section, const std::string& key,
                                 const std::string& defaultText) const {
    if (!m_settings)
        return defaultText;
    const QVariant value = m_settings->value(KeyPath(section, key));
    if (!value.isValid())
        return defaultText;
    return value.toString().toStdString();
}

void QtSettingsStore::Set(const std::string& section, const std::string& key, const std::string& text) {
    if (!m_settings)
        return;
    m_settings->setValue(KeyPath(section, key), QString::fromStdString(text));
    m_settings->sync();
}

} // namespace quorvel
