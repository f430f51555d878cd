// How GoogleTest shows Dottrin's results when a check fails.
#pragma once

#include <ostream>
#include <variant>

#include "decimal/decimal_logic.h"

namespace quorvel {

// GoogleTest finds these overloads by argument-dependent lookup, so they have to stay in the
// namespace of the types they print.
inline void PrintTo(const DecimalWrite& written, std::ostream* out) {
    // Indexed by the enumerator's number: the order must follow the enumeration, and a fourth
    // outcome would need a fourth name.
    constexpr const char* kOutcomes[] = {"Done", "NotASeparator", "Refused"};
    *out << "DecimalWrite{" << kOutcomes[static_cast<int>(written.outcome)] << ", \"" << written.reason
         << "\"}";
}

inline void PrintTo(const WindowReset& reset, std::ostream* out) {
    *out << "WindowReset{current \"" << reset.current << "\", saved \"" << reset.saved << "\"}";
}

inline void PrintTo(const CustomRefused& refused, std::ostream* out) {
    *out << "CustomRefused{\"" << refused.message.text << "\", title \"" << refused.message.title
         << "\", icon " << static_cast<int>(refused.message.icon) << ", "
         << (refused.box == CustomBox::CustomSave ? "CustomSave" : "CustomSet") << "}";
}

inline void PrintTo(const SetRefused& refused, std::ostream* out) {
    *out << "SetRefused{";
    PrintTo(refused.reset, out);
    *out << ", \"" << refused.message.text << "\", icon " << static_cast<int>(refused.message.icon) << "}";
}

inline void PrintTo(const HandlerOutcome& outcome, std::ostream* out) {
    // Every alternative needs its own overload. One without could convert back to HandlerOutcome
    // and make this function call itself without end.
    std::visit([out](const auto& value) { PrintTo(value, out); }, outcome);
}

} // namespace quorvel
