// A small JSON writer for quorvel-cli's --json documents: indented, keys in the order given,
// numbers always with "." (to_chars knows no locale), text as UTF-8.
#pragma once

#include <cstdint>
#include <ostream>
#include <string_view>
#include <vector>

namespace quorvel {

class JsonWriter {
public:
    explicit JsonWriter(std::ostream& out) : m_out(out) {}

    void BeginObject();
    void EndObject();
    // An array of a few numbers reads best on one line: [0, 1.5, -2].
    static constexpr bool kOnOneLine = true;
    void BeginArray(bool oneLine = false);
    void EndArray();
    // The key of the next value in the object being written.
    void Key(std::string_view key);

    // Text from a model file is its bytes: taken as UTF-8 where it is valid, else as Latin-1,
    // as the window shows it.
    void String(std::string_view bytes);
    void Integer(std::int64_t value);
    void Unsigned(std::uint64_t value);
    // The shortest text that reads back as the same single; null for what JSON cannot hold.
    void Number(float value);
    void Bool(bool value);
    void Null();

    // Ends the document with a line end.
    void Finish();

private:
    void BeforeValue();
    void Quoted(std::string_view bytes);
    void Open(char bracket);
    void Close(char bracket);
    void Indent();

    std::ostream& m_out;
    std::vector<std::size_t> m_counts; // values so far in each open object or array
    std::size_t m_oneLine = 0;         // the depth of the array written on one line; 0 for none
    bool m_afterKey = false;
};

// Whether bytes are well-formed UTF-8 (no overlong forms, no surrogates).
bool IsUtf8(std::string_view bytes);

} // namespace quorvel
