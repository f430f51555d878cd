// Regional settings held in memory that, like the system, decline an empty separator, and
// refuse every write when told to, as a policy would.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "decimal/regional_settings.h"

namespace quorvel::test {

class FakeRegionalSettings final : public RegionalSettings {
public:
    explicit FakeRegionalSettings(std::string separator) : decimal(std::move(separator)) {}

    LocaleId UserLocaleId() const override { return locale; }

    std::string ReadDecimal(LocaleId from) const override {
        readFrom.push_back(from);
        return decimal;
    }

    DecimalWrite WriteDecimal(LocaleId to, const std::string& text) override {
        writes.emplace_back(to, text);
        if (!refusal.empty())
            return {DecimalWrite::Outcome::Refused, refusal};
        if (text.empty())
            return {DecimalWrite::Outcome::NotASeparator, {}};
        decimal = text;
        return {};
    }

    std::string OwnRecord() const override { return ownRecord; }

    LocaleId locale = 0x0407;
    std::string ownRecord; // empty: the system keeps the separator
    std::string refusal;   // not empty: every write is refused for this reason
    std::string decimal;
    mutable std::vector<LocaleId> readFrom;
    std::vector<std::pair<LocaleId, std::string>> writes; // every write asked for, refused or not
};

} // namespace quorvel::test
