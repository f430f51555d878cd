// The user's regional settings through kernel32's wide locale calls, as UTF-8 text.
#pragma once

#ifdef _WIN32

#include "decimal/regional_settings.h"

namespace quorvel {

class WindowsRegionalSettings final : public RegionalSettings {
public:
    LocaleId UserLocaleId() const override;
    std::string ReadDecimal(LocaleId locale) const override;
    DecimalWrite WriteDecimal(LocaleId locale, const std::string& text) override;
};

} // namespace quorvel

#endif
