// The item stream of an SMF file: the lexical layer under the readers.
//
// Grammar, over the file's bytes:
//   stream    := { blanks item separator }
//   blanks    := { ' ' | '\t' }                  skipped before an item
//   item      := quoted | unquoted               an unquoted item may be empty
//   quoted    := '"' { any byte but '"' and line end } ['"'] { bytes up to the separator }
//   unquoted  := { any byte but ',' and line end }   trailing blanks are not part of it
//   separator := ',' | lineEnd | end of data
//   lineEnd   := CR LF | CR | LF
// Commas and line ends separate alike, so a blank line is one empty item. The data ends
// after the last byte: nothing, not even an empty item, follows a final separator.
#pragma once

#include <charconv>
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <system_error>

// The item functions run once per number of a model: millions of times for a large one.
#if defined(_MSC_VER)
#define QUORVEL_HOT_INLINE __forceinline
#else
#define QUORVEL_HOT_INLINE inline __attribute__((always_inline))
#endif

namespace quorvel {

struct Item {
    std::string_view text; // without quotes, without surrounding blanks
    bool quoted = false;
};

// Cuts a byte buffer into items. The buffer must outlive the stream and the items.
class ItemStream {
public:
    explicit ItemStream(std::string_view bytes) noexcept
        : m_pos(bytes.data()), m_end(bytes.data() + bytes.size()) {}

    // Takes the next item; false at the end of the data.
    QUORVEL_HOT_INLINE bool Next(Item& item) noexcept;

    // The line (from 1) on which the last item taken begins.
    std::size_t Line() const noexcept { return m_itemLine; }

    // Bytes not yet consumed, an upper bound for what is still to be read.
    std::size_t Remaining() const noexcept { return static_cast<std::size_t>(m_end - m_pos); }

private:
    const char* m_pos;
    const char* m_end;
    std::size_t m_line = 1;
    std::size_t m_itemLine = 1;
};

// An unquoted whole number from -32768 to 32767, with an optional sign.
bool ParseIntegerItem(const Item& item, std::int16_t& value) noexcept;

enum class NumberParse { Ok, NotNumber, TooLarge };

// Any number: an unquoted or quoted number with an optional point and exponent, read with
// "." as decimal character, or an empty unquoted item (0). A magnitude beyond the range of a
// single is TooLarge; one too small for a single reads as 0 or a subnormal.
QUORVEL_HOT_INLINE NumberParse ParseNumberItem(const Item& item, float& value) noexcept;

// A quoted item, or an unquoted item that is neither empty nor a number.
bool IsTextItem(const Item& item) noexcept;

// What the reader asks of an item, as bits: each place of the format wants one of them.
namespace kind {
inline constexpr std::uint8_t kNumber = 1;   // a number item; TypedItem::value holds it
inline constexpr std::uint8_t kInteger = 2;  // an integer item; value holds it exactly
inline constexpr std::uint8_t kTooLarge = 4; // a number beyond the range of a single
inline constexpr std::uint8_t kText = 8;     // a text item
inline constexpr std::uint8_t kMarker = 16;  // the v4a marker "v1"
} // namespace kind

// An item judged once, so that the reader only has to look at bits.
struct TypedItem {
    std::uint8_t kinds = 0;
    float value = 0.0F;
};

// The kinds and value of an item by the general rules above.
TypedItem Classify(const Item& item) noexcept;

namespace detail {
inline bool IsBlank(char c) noexcept {
    return c == ' ' || c == '\t';
}
inline bool IsLineEnd(char c) noexcept {
    return c == '\r' || c == '\n';
}
inline bool IsDigit(char c) noexcept {
    return c >= '0' && c <= '9';
}
NumberParse ParseOutOfRange(std::string_view unsignedText, float& value) noexcept;
} // namespace detail

QUORVEL_HOT_INLINE bool ItemStream::Next(Item& item) noexcept {
    using detail::IsBlank;
    using detail::IsLineEnd;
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
        } else {
            // CR, CR LF, or a bare LF: each ends a line.
            if (*p == '\r' && p + 1 != end && p[1] == '\n')
                ++p;
            ++p;
            ++m_line;
        }
    }
    m_pos = p;
    return true;
}

QUORVEL_HOT_INLINE NumberParse ParseNumberItem(const Item& item, float& value) noexcept {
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
    if (text.empty() || !(detail::IsDigit(text.front()) || text.front() == '.'))
        return NumberParse::NotNumber;
    const char* const last = text.data() + text.size();
    float parsed = 0.0F;
    const auto [ptr, ec] = std::from_chars(text.data(), last, parsed, std::chars_format::general);
    if (ptr != last)
        return NumberParse::NotNumber;
    if (ec != std::errc()) {
        const NumberParse result = detail::ParseOutOfRange(text, parsed);
        if (result != NumberParse::Ok)
            return result;
    }
    value = negative ? -parsed : parsed;
    return NumberParse::Ok;
}

} // namespace quorvel
