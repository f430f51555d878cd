#ifdef _WIN32

#include "decimal/regional_settings_win.h"

#include <memory>
#include <string>

#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

namespace quorvel {

namespace {

static_assert(LOCALE_SDECIMAL == kLocaleDecimalItem);

std::wstring ToWide(const std::string& text, UINT codePage) {
    if (text.empty())
        return {};
    const int size = static_cast<int>(text.size());
    const int length = MultiByteToWideChar(codePage, 0, text.data(), size, nullptr, 0);
    if (length <= 0)
        return {};
    std::wstring wide(static_cast<std::size_t>(length), L'\0');
    MultiByteToWideChar(codePage, 0, text.data(), size, wide.data(), length);
    return wide;
}

std::string FromWide(const std::wstring& wide, UINT codePage) {
    if (wide.empty())
        return {};
    const int size = static_cast<int>(wide.size());
    const int length = WideCharToMultiByte(codePage, 0, wide.data(), size, nullptr, 0, nullptr, nullptr);
    if (length <= 0)
        return {};
    std::string text(static_cast<std::size_t>(length), '\0');
    WideCharToMultiByte(codePage, 0, wide.data(), size, text.data(), length, nullptr, nullptr);
    return text;
}

} // namespace

LocaleId WindowsRegionalSettings::UserLocaleId() const {
    return static_cast<LocaleId>(GetUserDefaultLCID());
}

std::string WindowsRegionalSettings::ReadDecimal(LocaleId locale) const {
    const LCID lcid = static_cast<LCID>(locale);
    // First ask how long the value is, its terminating zero included, then fetch it.
    const int needed = GetLocaleInfoA(lcid, LOCALE_SDECIMAL, nullptr, 0);
    if (needed <= 0)
        return {};
    std::string value(static_cast<std::size_t>(needed), '\0');
    GetLocaleInfoA(lcid, LOCALE_SDECIMAL, value.data(), needed);
    const std::size_t zero = value.find('\0');
    if (zero != std::string::npos)
        value.resize(zero);
    return FromWide(ToWide(value, CP_ACP), CP_UTF8);
}

void WindowsRegionalSettings::WriteDecimal(LocaleId locale, const std::string& text) {
    // A character the code page lacks arrives as its default character; an empty value is
    // refused by the system. Either way the next read shows what is in force.
    const std::string local = FromWide(ToWide(text, CP_UTF8), CP_ACP);
    SetLocaleInfoA(static_cast<LCID>(locale), LOCALE_SDECIMAL, local.c_str());
}

std::unique_ptr<RegionalSettings> UserRegionalSettings() {
    return std::make_unique<WindowsRegionalSettings>();
}

} // namespace quorvel

#endif
