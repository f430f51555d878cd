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

#include <cstddef>
#include <cstdint>
#include <string_view>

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
    bool Next(Item& item) noexcept;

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
NumberParse ParseNumberItem(const Item& item, float& value) noexcept;

// A quoted item, or an unquoted item that is neither empty nor a number.
bool IsTextItem(const Item& item) noexcept;

} // namespace quorvel
