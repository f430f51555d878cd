// The user's decimal separator where the system keeps no per-user regional settings that a
// program may change.
//
// The separator in force is the one the user set with Dottrin, kept in a small file of its own,
// <config>/Quorvel/decimal-separator (<config> is $XDG_CONFIG_HOME, by default ~/.config),
// holding the separator as UTF-8 text. Without that file it is the decimal point of the
// user's numeric locale, LC_NUMERIC as the environment gives it (LC_ALL, LC_NUMERIC, LANG).
// Removing the file returns to the locale's own separator. Whatever else is found by that name
// (no regular file, or one larger than a record can be) is not Dottrin's: it is neither read
// nor written over, and a write is refused with the reason.
#pragma once

#ifndef _WIN32

#include <filesystem>
#include <string>

#include "decimal/regional_settings.h"

namespace quorvel {

// The user's configuration folder: $XDG_CONFIG_HOME when it is an absolute path, else
// $HOME/.config; empty when neither is known.
std::filesystem::path UserConfigFolder();

// The decimal point of the numeric locale the environment names; "." when that locale is not
// installed, as a program that asks for it then runs with the "C" locale.
std::string EnvironmentNumericDecimal();

class PosixRegionalSettings final : public RegionalSettings {
public:
    // The separator file lives under configFolder; an empty folder keeps none, so the locale's
    // separator is always in force and writes are refused.
    explicit PosixRegionalSettings(std::filesystem::path configFolder);

    // There is one locale to speak of, the user's own, so its identifier is always 0.
    LocaleId UserLocaleId() const override;
    std::string ReadDecimal(LocaleId locale) const override;
    // An empty separator and one holding a line break or a zero character are no separator,
    // as the file could not give them back.
    DecimalWrite WriteDecimal(LocaleId locale, const std::string& text) override;
    // The separator file: no other program reads it.
    std::string OwnRecord() const override;

    // <configFolder>/Quorvel/decimal-separator, or empty.
    const std::filesystem::path& SeparatorFile() const { return m_file; }

private:
    std::filesystem::path m_file;
};

} // namespace quorvel

#endif
