// What Dottrin does, apart from its window: read the user's decimal separator, remember one in
// the settings store, set one, and tell the window what to show afterwards.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <variant>

#include "decimal/regional_settings.h"
#include "platform/message.h"
#include "platform/settings_store.h"

namespace quorvel {

// Where Dottrin keeps the remembered separator in the settings store.
inline constexpr const char* kLocaleSection = "LocaleSettings";
inline constexpr const char* kFlagKey = "Flag";
inline constexpr const char* kDecimalKey = "Decimal";

inline constexpr const char* kInvalidCharacter = "Invalid Character";

// The options of the "Save options" frame, by control index.
enum class SaveOption { CurrentSetting = 0, Custom = 1 };

// The options of the "Set options" frame, by control index.
enum class SetOption { Dot = 0, Comma = 1, RestoreSaved = 2, Custom = 3 };

// The two custom boxes.
enum class CustomBox { CustomSave, CustomSet };

// The window after a refresh: the two labels show these texts, both custom boxes are empty,
// "Current Setting" is selected and no Set option is.
struct WindowReset {
    std::string current; // lblCurrent
    std::string saved;   // lblSaved

    bool operator==(const WindowReset&) const = default;
};

// A refused custom value: show the message, then empty the box and put the focus in it.
// Nothing was written and the other controls keep their state.
struct CustomRefused {
    Message message;
    CustomBox box;

    bool operator==(const CustomRefused&) const = default;
};

// A Set that the system refused: the window is refreshed, so that it shows the separator still
// in force, and then the message says why nothing changed.
struct SetRefused {
    WindowReset reset;
    Message message;

    bool operator==(const SetRefused&) const = default;
};

using HandlerOutcome = std::variant<WindowReset, CustomRefused, SetRefused>;

// What the window says where the separator is Dottrin's own record rather than a setting of
// the system, so that "Set" promises no more than it does; empty where the system keeps it.
std::string OwnRecordNote(const RegionalSettings& regional);

// True when text (UTF-8) is exactly one character: one well-formed code point.
bool IsOneCharacter(std::string_view text);

// The routines of modDecimal with their two globals, over the settings store and the
// regional settings.
class DecimalLogic {
public:
    DecimalLogic(SettingsStore& store, RegionalSettings& regional);

    // Fills gCurrentDecimal from the user's locale.
    void ReadCurrentDecimal();

    // Remembers the separator on the first run, rereads both values, and says how the window
    // looks afterwards.
    WindowReset RefreshWindow();

    // Remembers value in the store, then refreshes.
    WindowReset SaveDecimal(const std::string& value);

    // Makes value the locale's decimal separator, then refreshes; a refusal of the system's
    // comes with its reason.
    HandlerOutcome SetDecimal(const std::string& value);

    // Click of "Save": the chosen option and the text of CustomSave.
    HandlerOutcome Save(SaveOption option, const std::string& customSave);

    // Click of "Set": the selected option, if any, and the text of CustomSet.
    HandlerOutcome Set(std::optional<SetOption> option, const std::string& customSet);

    // The separator in force at the last refresh, and the remembered one.
    const std::string& gCurrentDecimal() const { return m_currentDecimal; }
    const std::string& gSavedDecimal() const { return m_savedDecimal; }

private:
    SettingsStore& m_store;
    RegionalSettings& m_regional;
    std::string m_currentDecimal;
    std::string m_savedDecimal;
};

} // namespace quorvel
