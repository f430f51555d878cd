#ifdef _WIN32

#include "decimal/regional_settings_win.h"

#include <gtest/gtest.h>

#include <string>

#include <windows.h>

#include "tests/decimal/decimal_printers.h"

namespace quorvel {
namespace {

// The decimal separator that the system's own number formatting uses for the locale, as
// UTF-8: what every other program of the user gets, read by another road than the layer's.
std::string FormattedDecimal(LocaleId locale) {
    wchar_t number[32] = {};
    if (GetNumberFormatW(static_cast<LCID>(locale), 0, L"1.5", nullptr, number, 32) <= 0)
        return "(no number format)";
    const std::wstring text(number);
    const std::size_t one = text.find(L'1');
    const std::size_t five = text.find(L'5', one);
    if (one == std::wstring::npos || five == std::wstring::npos)
        return "(no 1.5 in the number format)";
    const std::wstring decimal = text.substr(one + 1, five - one - 1);
    std::string utf8(64, '\0');
    const int length = WideCharToMultiByte(CP_UTF8, 0, decimal.data(), static_cast<int>(decimal.size()),
                                           utf8.data(), static_cast<int>(utf8.size()), nullptr, nullptr);
    utf8.resize(static_cast<std::size_t>(length > 0 ? length : 0));
    return utf8;
}

// The user's own separator comes back whatever a test did. The tests run in a Wine prefix of
// the build's own, so that even a test killed half-way leaves no real user's setting changed.
class RestoreDecimal {
public:
    RestoreDecimal(WindowsRegionalSettings& settings, LocaleId locale)
        : m_settings(settings), m_locale(locale), m_own(settings.ReadDecimal(locale)) {}
    ~RestoreDecimal() { m_settings.WriteDecimal(m_locale, m_own); }
    RestoreDecimal(const RestoreDecimal&) = delete;
    RestoreDecimal& operator=(const RestoreDecimal&) = delete;

    const std::string& own() const { return m_own; }

private:
    WindowsRegionalSettings& m_settings;
    LocaleId m_locale;
    std::string m_own;
};

TEST(WindowsRegionalSettings, SetsTheUserSeparatorReadsItBackAndRestoresIt) {
    WindowsRegionalSettings settings;
    const LocaleId user = settings.UserLocaleId();
    std::string own;
    {
        const RestoreDecimal restore(settings, user);
        own = restore.own();
        ASSERT_FALSE(own.empty());
        EXPECT_EQ(own, FormattedDecimal(user));

        // A comma, and the Arabic decimal separator, which no single-byte code page of Western
        // Windows holds: its A form would come back as "?".
        for (const std::string separator : {",", "\xD9\xAB"}) {
            EXPECT_EQ(settings.WriteDecimal(user, separator), DecimalWrite{});
            EXPECT_EQ(settings.ReadDecimal(user), separator);
            EXPECT_EQ(FormattedDecimal(user), separator) << "every program formats numbers with it";
        }

        // No separator, so the one in force stays: empty, not UTF-8, more than Windows keeps.
        for (const std::string declined : {"", "\xFF", "abcd"}) {
            SCOPED_TRACE(declined);
            EXPECT_EQ(settings.WriteDecimal(user, declined),
                      (DecimalWrite{DecimalWrite::Outcome::NotASeparator, ""}));
            EXPECT_EQ(settings.ReadDecimal(user), "\xD9\xAB");
        }
        EXPECT_EQ(settings.WriteDecimal(user, "abc"), DecimalWrite{}); // as much as it keeps
        EXPECT_EQ(settings.ReadDecimal(user), "abc");
    }
    EXPECT_EQ(settings.ReadDecimal(user), own);
    EXPECT_EQ(FormattedDecimal(user), own);
}

} // namespace
} // namespace quorvel

#endif
