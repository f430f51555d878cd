// The per-user settings store: text values by section and key under the application name
// "Quorvel", shared by every program of the system.
#pragma once

#include <string>

namespace quorvel {

class SettingsStore {
public:
    virtual ~SettingsStore() = default;

    // The stored text, or defaultText when the key is absent.
    virtual std::string Get(const std::string& section, const std::string& key,
                            const std::string& defaultText) const = 0;

    // Stores text; a store that cannot be written reports nothing.
    virtual void Set(const std::string& section, const std::string& key, const std::string& text) = 0;
};

} // namespace quorvel
