#ifdef _WIN32

#include "decimal/regional_settings_win.h"

#include <memory>
#include <string>
#include <system_error>

#include <windows.h>

#include "io/file_system.h"

namespace quorvel {

namespace {

static_assert(LOCALE_SDECIMAL == kLocaleDecimalItem);

// UTF-16 from UTF-8; empty for text that is not valid UTF-8.
std::wstring WideFromUtf8(const std::string& text) {
    if (text.empty())
        return {};
    const int size = static_cast<int>(text.size());
    const int length = MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, text.data(), size, nullptr, 0);
    if (length <= 0)
        return {};
    std::wstring wide(static_cast<std::size_t>(length), L'\0');
    MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, text.data(), size, wide.data(), length);
    return wide;
}

std::string Utf8FromWide(const std::wstring& wide) {
    if (wide.empty())
        return {};
    const int size = static_cast<int>(wide.size());
    const int length = WideCharToMultiByte(CP_UTF8, 0, wide.data(), size, nullptr, 0, nullptr, nullptr);
    if (length <= 0)
        return {};
    std::string text(static_cast<std::size_t>(length), '\0');
    WideCharToMultiByte(CP_UTF8, 0, wide.data(), size, text.data(), length, nullptr, nullptr);
    return text;
}

} // namespace

LocaleId WindowsRegionalSettings::UserLocaleId() const {
    return static_cast<LocaleId>(GetUserDefaultLCID());
}

std::string WindowsRegionalSettings::ReadDecimal(LocaleId locale) const {
    const LCID lcid = static_cast<LCID>(locale);
    // First ask how long the value is, its terminating zero included, then fetch it.
    const int needed = GetLocaleInfoW(lcid, LOCALE_SDECIMAL, nullptr, 0);
    if (needed <= 0)
        return {};
    std::wstring value(static_cast<std::size_t>(needed), L'\0');
    if (GetLocaleInfoW(lcid, LOCALE_SDECIMAL, value.data(), needed) <= 0)
        return {};
    const std::size_t zero = value.find(L'\0');
    if (zero != std::wstring::npos)
        value.resize(zero);
    return Utf8FromWide(value);
}

DecimalWrite WindowsRegionalSettings::WriteDecimal(LocaleId locale, const std::string& text) {
    // Windows refuses an empty separator, and so does this layer wherever that is not so (Wine
    // takes one), since every program of the user would then write numbers without one; and
    // one of more than three characters, which is more than Windows keeps (Wine again takes
    // it). Text that is not UTF-8 arrives empty.
    constexpr std::size_t kMostCharacters = 3;
    const std::wstring wide = WideFromUtf8(text);
    if (wide.empty() || wide.size() > kMostCharacters)
        return {DecimalWrite::Outcome::NotASeparator, {}};
    if (!SetLocaleInfoW(static_cast<LCID>(locale), LOCALE_SDECIMAL, wide.c_str())) {
        // A policy that keeps users from changing their regional settings, among others, ends
        // here; only a value the system will not keep is no refusal of the system's.
        const DWORD error = GetLastError();
        if (error == ERROR_INVALID_PARAMETER)
            return {DecimalWrite::Outcome::NotASeparator, {}};
        return {DecimalWrite::Outcome::Refused,
                std::error_code(static_cast<int>(error), file_system::WindowsErrors()).message()};
    }
    // Programs that are running read the regional settings again when told; one that hangs is
    // not waited for long.
    SendMessageTimeoutW(HWND_BROADCAST, WM_SETTINGCHANGE, 0, reinterpret_cast<LPARAM>(L"intl"),
                        SMTO_ABORTIFHUNG, 2000, nullptr);
    return {};
}

std::unique_ptr<RegionalSettings> UserRegionalSettings() {
    return std::make_unique<WindowsRegionalSettings>();
}

} // namespace quorvel

#endif
