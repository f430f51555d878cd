// The per-user settings store: text values by section and key under the application name
// "Quorvel", shared by every program of the system.
#pragma once

#include <charconv>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>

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

// A stored 16-bit integer, as the settings are written and as a store edited by hand may hold
// them: decimal digits with an optional sign, blanks around them allowed. Nothing for any
// other text.
inline std::optional<std::int16_t> StoredInteger(std::string_view text) {
    while (!text.empty() && text.front() == ' ')
        text.remove_prefix(1);
    while (!text.empty() && text.back() == ' ')
        text.remove_suffix(1);
    if (text.size() > 1 && text.front() == '+' && text[1] != '-')
        text.remove_prefix(1);
    std::int16_t value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (text.empty() || error != std::errc() || end != text.data() + text.size())
        return std::nullopt;
    return value;
}

} // namespace quorvel
