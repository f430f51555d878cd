#include "tests/support/reference_single_text.h"

#include <array>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <string_view>
#include <system_error>

namespace quorvel::test {

namespace {

constexpr int kMaxDigits = 7;

// Significant digits and the decimal exponent of the first one: value = d.ddd × 10^exponent.
struct Decimal {
    std::array<char, 16> digits{};
    int count = 0;
    int exponent = 0;
};

// Reads "d.dddde±xx" as std::to_chars writes it in scientific form.
Decimal FromScientific(std::string_view text) {
    Decimal d;
    std::size_t i = 0;
    for (; i < text.size() && text[i] != 'e'; ++i) {
        if (text[i] != '.')
            d.digits[static_cast<std::size_t>(d.count++)] = text[i];
    }
    int exponent = 0;
    if (i < text.size())
        std::from_chars(text.data() + i + 1 + (text[i + 1] == '+' ? 1 : 0), text.data() + text.size(),
                        exponent);
    d.exponent = exponent;
    while (d.count > 1 && d.digits[static_cast<std::size_t>(d.count - 1)] == '0')
        --d.count;
    return d;
}

Decimal ToDecimal(float magnitude) {
    std::array<char, 32> buffer{};
    // The shortest text that reads back as the same single...
    auto result =
        std::to_chars(buffer.data(), buffer.data() + buffer.size(), magnitude, std::chars_format::scientific);
    Decimal d =
        FromScientific(std::string_view(buffer.data(), static_cast<std::size_t>(result.ptr - buffer.data())));
    if (d.count <= kMaxDigits)
        return d;
    // ...or, when that needs more, the value rounded to seven digits.
    result = std::to_chars(buffer.data(), buffer.data() + buffer.size(), magnitude,
                           std::chars_format::scientific, kMaxDigits - 1);
    return FromScientific(
        std::string_view(buffer.data(), static_cast<std::size_t>(result.ptr - buffer.data())));
}

void AppendDigits(std::string& out, const Decimal& d, int from, int to) {
    for (int i = from; i < to; ++i)
        out.push_back(i < d.count ? d.digits[static_cast<std::size_t>(i)] : '0');
}

// The plain shortest text of std::to_chars is already the wanted form when it has at most
// seven significant digits and chose fixed or exponent form as "%.7G" would; then only the
// exponent letter needs its capital. False when the text must be built digit by digit.
bool AppendShortest(std::string& out, float value) {
    std::array<char, 32> buffer{};
    const auto result = std::to_chars(buffer.data(), buffer.data() + buffer.size(), value);
    const std::string_view text(buffer.data(), static_cast<std::size_t>(result.ptr - buffer.data()));
    const std::size_t start = text.front() == '-' ? 1 : 0;
    int digits = 0;   // significant digits
    int exponent = 0; // decimal exponent of the first of them

    const std::size_t e = text.find('e', start);
    if (e != std::string_view::npos) { // d[.ddd]e±xx
        digits = static_cast<int>(e - start) - (e - start > 1 ? 1 : 0);
        for (std::size_t i = e + 2; i < text.size(); ++i)
            exponent = exponent * 10 + (text[i] - '0');
        if (text[e + 1] == '-')
            exponent = -exponent;
        if (digits > kMaxDigits || (exponent >= -4 && exponent < kMaxDigits))
            return false;
        out.append(text.substr(0, e));
        out.push_back('E');
        out.append(text.substr(e + 1));
        return true;
    }
    const std::size_t point = text.find('.', start);
    if (text[start] == '0') { // 0.000ddd
        const std::size_t first = text.find_first_not_of('0', point + 1);
        digits = static_cast<int>(text.size() - first);
        exponent = -static_cast<int>(first - point);
    } else { // ddd[.ddd]; zeros that end a whole number count as digits, which is safe
        const std::size_t whole = (point == std::string_view::npos ? text.size() : point) - start;
        digits = static_cast<int>(text.size() - start - (point == std::string_view::npos ? 0 : 1));
        exponent = static_cast<int>(whole) - 1;
    }
    if (digits > kMaxDigits || exponent < -4 || exponent >= kMaxDigits)
        return false;
    out.append(text);
    return true;
}

} // namespace

void AppendReferenceSingle(std::string& out, float value) {
    if (value == 0.0F || !std::isfinite(value)) {
        // Zero of either sign is "0"; the readers never produce the others.
        out.push_back('0');
        return;
    }
    if (AppendShortest(out, value))
        return;
    if (std::signbit(value))
        out.push_back('-');
    const Decimal d = ToDecimal(std::fabs(value));

    if (d.exponent < -4 || d.exponent >= kMaxDigits) {
        out.push_back(d.digits[0]);
        if (d.count > 1) {
            out.push_back('.');
            AppendDigits(out, d, 1, d.count);
        }
        out.push_back('E');
        out.push_back(d.exponent < 0 ? '-' : '+');
        const int e = std::abs(d.exponent);
        if (e < 10)
            out.push_back('0');
        std::array<char, 4> buffer{};
        const auto result = std::to_chars(buffer.data(), buffer.data() + buffer.size(), e);
        out.append(buffer.data(), result.ptr);
    } else if (d.exponent >= 0) {
        AppendDigits(out, d, 0, d.exponent + 1);
        if (d.count > d.exponent + 1) {
            out.push_back('.');
            AppendDigits(out, d, d.exponent + 1, d.count);
        }
    } else {
        out.append("0.");
        out.append(static_cast<std::size_t>(-d.exponent - 1), '0');
        AppendDigits(out, d, 0, d.count);
    }
}

std::string ReferenceSingleText(float value) {
    std::string text;
    AppendReferenceSingle(text, value);
    return text;
}

} // namespace quorvel::test
