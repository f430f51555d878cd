#include "decimal/decimal_logic.h"

#include <cstdint>
#include <utility>

namespace quorvel {

namespace {

// "Flag" as a 16-bit integer. Text that is not one counts as the default, 0, so the next
// refresh remembers the separator again rather than trusting a damaged store.
std::int16_t ReadFlag(const SettingsStore& store) {
    return StoredInteger(store.Get(kLocaleSection, kFlagKey, "0")).value_or(0);
}

CustomRefused InvalidCharacter(CustomBox box) {
    // No title of its own: the box carries the program's title.
    return {Message{kInvalidCharacter, "", MessageIcon::Error}, box};
}

// The length of the UTF-8 sequence that lead starts, or 0 when lead cannot start one.
std::size_t SequenceLength(unsigned char lead) {
    if (lead < 0x80)
        return 1;
    if (lead >= 0xC2 && lead <= 0xDF)
        return 2;
    if (lead >= 0xE0 && lead <= 0xEF)
        return 3;
    if (lead >= 0xF0 && lead <= 0xF4)
        return 4;
    return 0;
}

} // namespace

std::string OwnRecordNote(const RegionalSettings& regional) {
    const std::string record = regional.OwnRecord();
    if (record.empty())
        return {};
    return "Dottrin keeps this separator in " + record + "; Set changes no setting of the system.";
}

bool IsOneCharacter(std::string_view text) {
    if (text.empty())
        return false;
    const auto lead = static_cast<unsigned char>(text.front());
    const std::size_t length = SequenceLength(lead);
    if (length == 0 || text.size() != length)
        return false;
    for (std::size_t i = 1; i < length; ++i) {
        if ((static_cast<unsigned char>(text[i]) & 0xC0) != 0x80)
            return false;
    }
    if (length > 1) {
        // Overlong forms, surrogates and code points past U+10FFFF are not characters.
        const auto second = static_cast<unsigned char>(text[1]);
        if (lead == 0xE0 && second < 0xA0)
            return false;
        if (lead == 0xED && second >= 0xA0)
            return false;
        if (lead == 0xF0 && second < 0x90)
            return false;
        if (lead == 0xF4 && second >= 0x90)
            return false;
    }
    return true;
}

DecimalLogic::DecimalLogic(SettingsStore& store, RegionalSettings& regional)
    : m_store(store), m_regional(regional) {}

void DecimalLogic::ReadCurrentDecimal() {
    m_currentDecimal = m_regional.ReadDecimal(m_regional.UserLocaleId());
}

WindowReset DecimalLogic::RefreshWindow() {
    ReadCurrentDecimal();
    if (ReadFlag(m_store) == 0) {
        m_store.Set(kLocaleSection, kFlagKey, "1");
        m_store.Set(kLocaleSection, kDecimalKey, m_currentDecimal);
    }
    m_savedDecimal = m_store.Get(kLocaleSection, kDecimalKey, "");
    return {m_currentDecimal, m_savedDecimal};
}

WindowReset DecimalLogic::SaveDecimal(const std::string& value) {
    m_store.Set(kLocaleSection, kFlagKey, "1");
    m_store.Set(kLocaleSection, kDecimalKey, value);
    return RefreshWindow();
}

HandlerOutcome DecimalLogic::SetDecimal(const std::string& value) {
    const DecimalWrite written = m_regional.WriteDecimal(m_regional.UserLocaleId(), value);
    WindowReset reset = RefreshWindow();
    // A value that is no separator, such as an empty remembered one, is declined without a
    // word: the refresh shows that nothing changed. A refusal is the system's, which the user
    // could not have foreseen.
    if (written.outcome != DecimalWrite::Outcome::Refused)
        return reset;
    return SetRefused{
        std::move(reset),
        Message{"The decimal separator was not changed: " + written.reason + ".", "", MessageIcon::Error}};
}

HandlerOutcome DecimalLogic::Save(SaveOption option, const std::string& customSave) {
    if (option == SaveOption::CurrentSetting)
        return SaveDecimal(m_currentDecimal);
    if (!IsOneCharacter(customSave))
        return InvalidCharacter(CustomBox::CustomSave);
    return SaveDecimal(customSave);
}

HandlerOutcome DecimalLogic::Set(std::optional<SetOption> option, const std::string& customSet) {
    switch (option.value_or(SetOption::Dot)) {
    case SetOption::Dot:
        return SetDecimal(".");
    case SetOption::Comma:
        return SetDecimal(",");
    case SetOption::RestoreSaved:
        return SetDecimal(m_savedDecimal);
    case SetOption::Custom:
        break;
    }
    if (!IsOneCharacter(customSet))
        return InvalidCharacter(CustomBox::CustomSet);
    return SetDecimal(customSet);
}

} // namespace quorvel
