// The regional-settings seam: the user's locale and its decimal separator.
#pragma once

#include <cstdint>
#include <string>

namespace quorvel {

// A locale identifier as the platform hands it out (an LCID on Windows).
using LocaleId = std::uint32_t;

// The locale item of the decimal separator (LOCALE_SDECIMAL).
inline constexpr std::uint32_t kLocaleDecimalItem = 14;

// How a write of the separator ended.
struct DecimalWrite {
    enum class Outcome {
        Done,
        // The value is none the system keeps as a separator (empty, or too long); the next
        // read shows the one still in force.
        NotASeparator,
        // The system, a policy or the file that keeps the separator refused it: reason says why.
        Refused,
    };
    Outcome outcome = Outcome::Done;
    std::string reason; // for Refused, in words for the user

    bool operator==(const DecimalWrite&) const = default;
};

class RegionalSettings {
public:
    virtual ~RegionalSettings() = default;

    // The identifier of the user's default locale.
    virtual LocaleId UserLocaleId() const = 0;

    // The locale's decimal separator, UTF-8, without a terminating zero; empty when it cannot
    // be read.
    virtual std::string ReadDecimal(LocaleId locale) const = 0;

    // Makes text (UTF-8) the locale's decimal separator, or says why it did not.
    virtual DecimalWrite WriteDecimal(LocaleId locale, const std::string& text) = 0;

    // Where the separator is Dottrin's own record rather than a setting of the system: the
    // file (UTF-8) that keeps it. Empty where the system keeps it, as on Windows.
    virtual std::string OwnRecord() const { return {}; }
};

} // namespace quorvel
