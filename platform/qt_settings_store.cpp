#include "platform/qt_settings_store.h"

namespace quorvel {

namespace {

QString KeyPath(const std::string& section, const std::string& key) {
    return QString::fromStdString(section) + QLatin1Char('/') + QString::fromStdString(key);
}

} // namespace

QtSettingsStore::QtSettingsStore()
    : m_settings(std::make_unique<QSettings>(QSettings::IniFormat, QSettings::UserScope,
                                             QStringLiteral("Quorvel"), QStringLiteral("Quorvel"))) {}

QtSettingsStore::QtSettingsStore(const QString& iniPath)
    : m_settings(std::make_unique<QSettings>(iniPath, QSettings::IniFormat)) {}

std::string QtSettingsStore::Get(const std::string& section, const std::string& key,
                                 const std::string& defaultText) const {
    const QVariant value = m_settings->value(KeyPath(section, key));
    if (!value.isValid())
        return defaultText;
    return value.toString().toStdString();
}

void QtSettingsStore::Set(const std::string& section, const std::string& key, const std::string& text) {
    m_settings->setValue(KeyPath(section, key), QString::fromStdString(text));
    m_settings->sync();
}

} // namespace quorvel
