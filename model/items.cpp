#include "model/items.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>

namespace quorvel {

namespace detail {

namespace {

// Whether a number's text, beyond the range of a double, is below 1 in magnitude: the decimal
// exponent of its first significant digit is negative. The text is digits with an optional
// point and exponent, as std::from_chars has matched it.
bool BelowOne(std::string_view text) {
    const std::size_t e = text.find_first_of("eE");
    const std::string_view mantissa = text.substr(0, e);
    const std::size_t point = std::min(mantissa.find('.'), mantissa.size());
    const std::size_t first = mantissa.find_first_of("123456789");
    if (first == std::string_view::npos)
        return true; // zero
    // The place of the first significant digit: 0 for the ones, -1 for the tenths.
    long long exponent =
        first < point ? static_cast<long long>(point - first) - 1 : -static_cast<long long>(first - point);
    if (e != std::string_view::npos) {
        std::string_view digits = text.substr(e + 1);
        const bool negative = !digits.empty() && digits.front() == '-';
        if (!digits.empty() && (digits.front() == '-' || digits.front() == '+'))
            digits.remove_prefix(1);
        // Far beyond any text's own length, so that the sum cannot wrap.
        constexpr long long kFar = 1'000'000'000'000;
        long long stated = 0;
        for (const char c : digits)
            stated = std::min(kFar, stated * 10 + (c - '0'));
        exponent += negative ? -stated : stated;
    }
    return exponent < 0;
}

} // namespace

NumberParse ParseOutOfRange(std::string_view text, float& value) noexcept {
    // Out of a single's range either way: too large is a fault, too small is zero.
    double wide = 0.0;
    const char* const last = text.data() + text.size();
    const auto result = std::from_chars(text.data(), last, wide, std::chars_format::general);
    const bool tiny = result.ec == std::errc() ? std::fabs(wide) < 1.0 : BelowOne(text);
    if (!tiny)
        return NumberParse::TooLarge;
    value = result.ec == std::errc() ? static_cast<float>(wide) : 0.0F;
    return NumberParse::Ok;
}

} // namespace detail

bool ParseIntegerItem(const Item& item, std::int16_t& value) noexcept {
    if (item.quoted)
        return false;
    std::string_view text = item.text;
    bool negative = false;
    if (!text.empty() && (text.front() == '+' || text.front() == '-')) {
        negative = text.front() == '-';
        text.remove_prefix(1);
    }
    if (text.empty())
        return false;
    std::int32_t magnitude = 0;
    for (const char c : text) {
        if (!detail::IsDigit(c))
            return false;
        magnitude = magnitude * 10 + (c - '0');
        if (magnitude > 32768)
            return false;
    }
    const std::int32_t signedValue = negative ? -magnitude : magnitude;
    if (signedValue > std::numeric_limits<std::int16_t>::max())
        return false;
    value = static_cast<std::int16_t>(signedValue);
    return true;
}

bool IsTextItem(const Item& item) noexcept {
    if (item.quoted)
        return true;
    if (item.text.empty())
        return false;
    float ignored = 0.0F;
    return ParseNumberItem(item, ignored) == NumberParse::NotNumber;
}

TypedItem Classify(const Item& item) noexcept {
    TypedItem typed;
    switch (ParseNumberItem(item, typed.value)) {
    case NumberParse::Ok:
        typed.kinds |= kind::kNumber;
        break;
    case NumberParse::TooLarge:
        typed.kinds |= kind::kTooLarge;
        typed.value = 0.0F;
        break;
    case NumberParse::NotNumber:
        typed.value = 0.0F;
        break;
    }
    std::int16_t integer = 0;
    if (ParseIntegerItem(item, integer))
        typed.kinds |= kind::kInteger;
    if (IsTextItem(item))
        typed.kinds |= kind::kText;
    if (item.text == "v1") // quoted or not: the item's text decides
        typed.kinds |= kind::kMarker;
    return typed;
}

} // namespace quorvel
