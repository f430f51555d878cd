/*
 * Writes JSON to a stream as the calls come in, keeping no document in memory. Keys and values
 * pass through BeforeValue, which sets the comma, line break and indent from m_counts, the stack
 * that Open and Close push and pop. The caller must pair each Begin with its End and follow each
 * Key with one value.
 */
#include "cli/json_writer.h"

#include <charconv>
#include <cmath>

namespace quorvel {

bool IsUtf8(std::string_view bytes) {
    std::size_t i = 0;
    while (i < bytes.size()) {
        const auto lead = static_cast<unsigned char>(bytes[i]);
        std::size_t length = 0;
        std::uint32_t code = 0;
        if (lead < 0x80U) {
            ++i;
            continue;
        }
        // 0xC0 and 0xC1 could only start overlong forms of ASCII, so two-byte forms begin at 0xC2
        // and the overlong test below needs to look only at lengths 3 and 4.
        if (lead >= 0xC2U && lead <= 0xDFU) {
            length = 2;
            code = lead & 0x1FU;
        } else if (lead >= 0xE0U && lead <= 0xEFU) {
            length = 3;
            code = lead & 0x0FU;
        } else if (lead >= 0xF0U && lead <= 0xF4U) {
            length = 4;
            code = lead & 0x07U;
        } else {
            return false;
        }
        // A sequence cut off at the end is caught here, before the loop reads past the bytes.
        if (i + length > bytes.size())
            return false;
        for (std::size_t k = 1; k < length; ++k) {
            const auto next = static_cast<unsigned char>(bytes[i + k]);
            if ((next & 0xC0U) != 0x80U)
                return false;
            // Each following byte adds six bits: E2 82 AC goes from 0x2 to 0x82 to 0x20AC, the
            // euro sign.
            code = (code << 6U) | (next & 0x3FU);
        }
        const bool overlong = (length == 3 && code < 0x800U) || (length == 4 && code < 0x10000U);
        if (overlong || code > 0x10FFFFU || (code >= 0xD800U && code <= 0xDFFFU))
            return false;
        i += length;
    }
    return true;
}

void JsonWriter::Indent() {
    m_out << '\n';
    for (std::size_t level = 0; level < m_counts.size(); ++level)
        m_out << "  ";
}

void JsonWriter::BeforeValue() {
    // The key has already set the comma and indent and been counted, so a key and its value count
    // as one entry.
    if (m_afterKey) {
        m_afterKey = false;
        return;
    }
    if (!m_counts.empty()) {
        if (m_counts.back()++ > 0)
            m_out << (m_oneLine != 0 ? ", " : ",");
        if (m_oneLine == 0)
            Indent();
    }
}

void JsonWriter::Open(char bracket) {
    BeforeValue();
    m_out << bracket;
    m_counts.push_back(0);
}

void JsonWriter::Close(char bracket) {
    const bool empty = m_counts.back() == 0;
    // Must be compared before the pop, while the size is still this bracket's own depth. An empty
    // pair closes at once, as "[]" or "{}".
    const bool oneLine = m_oneLine == m_counts.size();
    m_counts.pop_back();
    if (oneLine)
        m_oneLine = 0;
    else if (!empty)
        Indent();
    m_out << bracket;
}

void JsonWriter::BeginObject() {
    Open('{');
}
void JsonWriter::EndObject() {
    Close('}');
}
void JsonWriter::BeginArray(bool oneLine) {
    Open('[');
    // Taken after Open, so it is the array's own depth. An array nested in a one-line array leaves
    // the outer depth alone, and its end does not bring the line breaks back early.
    if (oneLine && m_oneLine == 0)
        m_oneLine = m_counts.size();
}
void JsonWriter::EndArray() {
    Close(']');
}

void JsonWriter::Key(std::string_view key) {
    BeforeValue();
    Quoted(key);
    m_out << ": ";
    m_afterKey = true;
}

void JsonWriter::String(std::string_view bytes) {
    BeforeValue();
    Quoted(bytes);
}

void JsonWriter::Quoted(std::string_view bytes) {
    static constexpr char kHex[] = "0123456789abcdef";
    // Judged for the whole text: one invalid byte makes every high byte Latin-1. A lone 0xE9 then
    // becomes C3 A9.
    const bool utf8 = IsUtf8(bytes);
    std::string text = "\"";
    for (const char c : bytes) {
        const auto byte = static_cast<unsigned char>(c);
        switch (c) {
        case '"':
            text += "\\\"";
            continue;
        case '\\':
            text += "\\\\";
            continue;
        case '\n':
            text += "\\n";
            continue;
        case '\r':
            text += "\\r";
            continue;
        case '\t':
            text += "\\t";
            continue;
        default:
            break;
        }
        if (byte < 0x20U || byte == 0x7FU) {
            text += "\\u00";
            text += kHex[byte >> 4U];
            text += kHex[byte & 0xFU];
        } else if (byte >= 0x80U && !utf8) {
            // Latin-1: the byte is the code point, two bytes in UTF-8.
            text += static_cast<char>(0xC0U | (byte >> 6U));
            text += static_cast<char>(0x80U | (byte & 0x3FU));
        } else {
            text += c;
        }
    }
    m_out << text << '"';
}

// to_chars rather than the stream, whose locale might group the digits.
template <typename T> void WriteChars(std::ostream& out, T value) {
    char text[32];
    const auto [end, ec] = std::to_chars(text, text + sizeof text, value);
    (void)ec; // 32 characters hold any of these numbers
    out.write(text, end - text);
}

void JsonWriter::Integer(std::int64_t value) {
    BeforeValue();
    WriteChars(m_out, value);
}

void JsonWriter::Unsigned(std::uint64_t value) {
    BeforeValue();
    WriteChars(m_out, value);
}

void JsonWriter::Number(float value) {
    // Returns before BeforeValue, because Null calls it too and a second call would count the
    // value twice.
    if (!std::isfinite(value))
        return Null();
    BeforeValue();
    WriteChars(m_out, value);
}

void JsonWriter::Bool(bool value) {
    BeforeValue();
    m_out << (value ? "true" : "false");
}

void JsonWriter::Null() {
    BeforeValue();
    m_out << "null";
}

void JsonWriter::Finish() {
    m_out << '\n';
}

} // namespace quorvel
