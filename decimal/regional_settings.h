// The regional-settings seam: the user's locale and its decimal separator.
#pragma once

#include <cstdint>
#include <string>

namespace quorvel {

// A locale identifier as the platform hands it out (an LCID on Windows).
using LocaleId = std::uint32_t;

// The locale item of the decimal separator (LOCALE_SDECIMAL).
inline constexpr std::uint32_t kLocaleDecimalItem = 14;

class RegionalSettings {
public:
    virtual ~RegionalSettings() = default;

    // The identifier of the user's default locale.
    virtual LocaleId UserLocaleId() const = 0;

    // The locale's decimal separator, UTF-8, without a terminating zero; empty when it cannot
    // be read.
    virtual std::string ReadDecimal(LocaleId locale) const = 0;

    // Makes text (UTF-8) the locale's decimal separator. A write the platform refuses is
    // dropped without a word: the next read shows what is in force.
    virtual void WriteDecimal(LocaleId locale, const std::string& text) = 0;

    // Where the separator is Dottrin's own record rather than a setting of the system: the
    // file (UTF-8) that keeps it. Empty where the system keeps it, as on Windows.
    virtual std::string OwnRecord() const { return {}; }
};

} // namespace quorvel
