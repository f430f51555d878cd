#include "model/items.h"

#include <charconv>
#include <cmath>
#include <limits>

namespace quorvel {

namespace detail {

NumberParse ParseOutOfRange(std::string_view text, float& value) noexcept {
    // Out of a single's range either way: too large is a fault, too small is zero.
    double wide = 0.0;
    const char* const last = text.data() + text.size();
    const auto result = std::from_chars(text.data(), last, wide, std::chars_format::general);
    const bool tiny = result.ec == std::errc() ? std::fabs(wide) < 1.0
                                               : text.find_first_of("eE") != std::string_view::npos &&
                                                     text.find('-') != std::string_view::npos;
    if (!tiny)
        return NumberParse::TooLarge;
    value = static_cast<float>(wide);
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
    if (text.empty() || text.size() > 12)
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

} // namespace quorvel
