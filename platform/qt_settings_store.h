// The settings store on QSettings: application "Quorvel", one group per section.
#pragma once

#include <QSettings>
#include <QString>
#include <memory>

#include "platform/settings_store.h"

namespace quorvel {

class QtSettingsStore final : public SettingsStore {
public:
    // The user's own store.
    QtSettingsStore();
    // A store in the given INI file, for tests.
    explicit QtSettingsStore(const QString& iniPath);

    std::string Get(const std::string& section, const std::string& key,
                    const std::string& defaultText) const override;
    void Set(const std::string& section, const std::string& key, const std::string& text) override;

private:
    std::unique_ptr<QSettings> m_settings;
};

} // namespace quorvel
