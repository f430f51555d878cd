#include "model/items.h"

#include <charconv>
#include <cmath>
#include <limits>
#include <system_error>

namespace quorvel {

namespace {

bool IsBlank(char c) noexcept { return c == ' ' || c == '\t'; }
bool IsLineEnd(char c) noexcept { return c == '\r' || c == '\n'; }

bool IsDigit(char c) noexcept { return c >= '0' && c <= '9'; }

} // namespace

bool ItemStream::Next(Item& item) noexcept {
    const char* p = m_pos;
    const char* const end = m_end;
    if (p == end)
        return false;
    while (p != end && IsBlank(*p))
        ++p;
    m_itemLine = m_line;

    if (p != end && *p == '"') {
        const char* const begin = ++p;
        while (p != end && *p != '"' && !IsLineEnd(*p))
            ++p;
        item.text = std::string_view(begin, static_cast<std::size_t>(p - begin));
        item.quoted = true;
        if (p != end && *p == '"')
            ++p;
        // Whatever stands between the closing quote and the separator belongs to no item.
        while (p != end && *p != ',' && !IsLineEnd(*p))
            ++p;
    } else {
        const char* const begin = p;
        while (p != end && *p != ',' && !IsLineEnd(*p))
            ++p;
        const char* last = p;
        while (last != begin && IsBlank(last[-1]))
            --last;
        item.text = std::string_view(begin, static_cast<std::size_t>(last - begin));
        item.quoted = false;
    }

    if (p != end) {
        if (*p == ',') {
            ++p;
        } else if (*p == '\r') {
            ++p;
            if (p != end && *p == '\n')
                ++p;
            ++m_line;
        } else { // a bare line feed ends a line too
            ++p;
            ++m_line;
        }
    }
    m_pos = p;
    return true;
}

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
        if (!IsDigit(c))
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

NumberParse ParseNumberItem(const Item& item, float& value) noexcept {
    std::string_view text = item.text;
    if (text.empty()) {
        if (item.quoted)
            return NumberParse::NotNumber;
        value = 0.0F;
        return NumberParse::Ok;
    }
    bool negative = false;
    if (text.front() == '+' || text.front() == '-') {
        negative = text.front() == '-';
        text.remove_prefix(1);
    }
    // from_chars would also take "inf" and "nan"; a number here starts with a digit or point.
    if (text.empty() || !(IsDigit(text.front()) || text.front() == '.'))
        return NumberParse::NotNumber;

    const char* const first = text.data();
    const char* const last = first + text.size();
    float parsed = 0.0F;
    const auto [ptr, ec] = std::from_chars(first, last, parsed, std::chars_format::general);
    if (ptr != last)
        return NumberParse::NotNumber;
    if (ec == std::errc::result_out_of_range) {
        // Out of range either way: too large is a fault, too small is zero.
        double wide = 0.0;
        const auto wideResult = std::from_chars(first, last, wide, std::chars_format::general);
        const bool tiny = wideResult.ec == std::errc() ? std::fabs(wide) < 1.0
                                                       : text.find_first_of("eE") != std::string_view::npos &&
                                                             text.find('-') != std::string_view::npos;
        if (!tiny)
            return NumberParse::TooLarge;
        parsed = static_cast<float>(wide);
    } else if (ec != std::errc()) {
        return NumberParse::NotNumber;
    }
    value = negative ? -parsed : parsed;
    return NumberParse::Ok;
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
