/*
 * Turns INI text into a map from "section/key" to text and answers lookups from that map.
 * ParseQtIni cuts the text into logical lines and carries the current section along as a prefix
 * ending in "/"; names go through UnescapedKey, values through UnescapedValues and then
 * StoredText, which decides whether a value counts at all. Storing and looking up both pass the
 * key through KeyForm, so the two must keep using the same form. The map is filled once, when a
 * store is built, and nothing changes it afterwards.
 */
#include "platform/ini_settings_store.h"

#include <cstdint>
#include <vector>

#include "io/file_bytes.h"

namespace quorvel {

namespace {

// QSettings' INI files are case-insensitive on Windows and case-sensitive elsewhere.
std::string KeyForm(std::string key) {
#ifdef _WIN32
    // Folds ASCII letters only; the bytes of longer UTF-8 characters stay as they are.
    for (char& c : key) {
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    }
#endif
    return key;
}

// Each branch puts the code's high bits in the lead byte and six bits in each byte after it: 0xE9
// gives 0xC3 (0xE9 >> 6 is 3) and 0xA9.
void AppendUtf8(std::string& out, std::uint32_t code) {
    if (code < 0x80) {
        out.push_back(static_cast<char>(code));
    } else if (code < 0x800) {
        out.push_back(static_cast<char>(0xC0 | (code >> 6)));
        out.push_back(static_cast<char>(0x80 | (code & 0x3F)));
    } else if (code < 0x10000) {
        out.push_back(static_cast<char>(0xE0 | (code >> 12)));
        out.push_back(static_cast<char>(0x80 | ((code >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (code & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xF0 | (code >> 18)));
        out.push_back(static_cast<char>(0x80 | ((code >> 12) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | ((code >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (code & 0x3F)));
    }
}

// Escapes give UTF-16 code units; a surrogate pair becomes one character.
class Utf16Units {
public:
    explicit Utf16Units(std::string& out) : m_out(out) {}
    void Add(std::uint32_t unit) {
        // A low surrogate completes the held high one: 0xD83D then 0xDE00 gives 0x10000 + (0x3D <<
        // 10) + 0x200 = 0x1F600.
        if (m_high != 0 && unit >= 0xDC00 && unit <= 0xDFFF) {
            AppendUtf8(m_out, 0x10000 + ((m_high - 0xD800) << 10) + (unit - 0xDC00));
            m_high = 0;
            return;
        }
        // A high surrogate still held here has no partner, so its replacement character goes out
        // before the new unit and the order stays.
        Flush();
        if (unit >= 0xD800 && unit <= 0xDBFF)
            m_high = unit;
        else
            AppendUtf8(m_out, unit);
    }
    // Needed before writing to the string directly and once at the end, or a held high surrogate
    // would land late or be lost. Does nothing when none is held.
    void Flush() {
        if (m_high != 0)
            AppendUtf8(m_out, 0xFFFD);
        m_high = 0;
    }

private:
    std::string& m_out;
    std::uint32_t m_high = 0;
};

// Gives -1 for a character that is no hex digit. The octal reader uses it too and compares the
// result with its base.
int HexValue(char c) {
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

std::string_view Trimmed(std::string_view text) {
    const auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
    while (!text.empty() && blank(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && blank(text.back()))
        text.remove_suffix(1);
    return text;
}

// A section or key name: "\" stands for "/", %XX and %UXXXX for the character of that code.
std::string UnescapedKey(std::string_view key) {
    std::string result;
    Utf16Units units(result);
    for (std::size_t i = 0; i < key.size();) {
        if (key[i] == '\\') {
            units.Add('/');
            ++i;
            continue;
        }
        // A "%" that ends the name stands for itself.
        if (key[i] != '%' || i + 1 == key.size()) {
            units.Flush();
            result.push_back(key[i++]);
            continue;
        }
        // With "%U20AC", first moves past the "U", four digits give 0x20AC, and i then moves on by
        // six.
        std::size_t first = i + 1;
        std::size_t digits = 2;
        if (key[first] == 'U') {
            ++first;
            digits = 4;
        }
        std::uint32_t code = 0;
        // Checked before any digit is read, so a cut-off escape such as "%4" never reads past the
        // end.
        bool ok = first + digits <= key.size();
        for (std::size_t d = 0; ok && d < digits; ++d) {
            const int value = HexValue(key[first + d]);
            ok = value >= 0;
            code = code * 16 + static_cast<std::uint32_t>(value);
        }
        // Only the "%" is copied; the characters after it are read again as ordinary ones, so
        // "%zz" stays "%zz".
        if (!ok) {
            units.Flush();
            result.push_back('%');
            ++i;
            continue;
        }
        units.Add(code);
        i = first + digits;
    }
    units.Flush();
    return result;
}

// A value: blanks around it dropped unless quoted, quotes joined, escapes turned into their
// characters, unquoted commas separating the texts of a list.
std::vector<std::string> UnescapedValues(std::string_view text) {
    // Starts with one empty text, so an empty value gives one empty text rather than no texts.
    std::vector<std::string> values(1);
    bool inQuotes = false;
    bool quoted = false;  // the current text had quotes: its blanks stay
    std::size_t keep = 0; // bytes of the current text that an escape or quotes made: never chopped
    const auto chop = [&] {
        std::string& value = values.back();
        while (value.size() > keep && (value.back() == ' ' || value.back() == '\t'))
            value.pop_back();
    };
    const auto skipBlanks = [&](std::size_t i) {
        while (i < text.size() && (text[i] == ' ' || text[i] == '\t'))
            ++i;
        return i;
    };
    std::size_t i = skipBlanks(0);
    while (i < text.size()) {
        // Taken anew each round, because emplace_back below may move the texts and leave an older
        // reference dangling.
        std::string& value = values.back();
        const char c = text[i];
        if (c == '\\') {
            // A backslash with nothing after it is dropped.
            if (++i >= text.size())
                break;
            const char e = text[i++];
            // The two strings run in parallel: the character at a position in kFrom becomes the
            // one at the same position in kTo.
            static constexpr std::string_view kFrom = "abfnrtv\"?'\\";
            static constexpr std::string_view kTo = "\a\b\f\n\r\t\v\"?'\\";
            Utf16Units units(value);
            if (const std::size_t at = kFrom.find(e); at != std::string_view::npos) {
                value.push_back(kTo[at]);
            } else if (e == 'x' || (e >= '0' && e <= '7')) {
                // An octal escape's first digit is already in e, while "x" only announces digits.
                // Both "\x41" and "\101" give 65, "A".
                const int base = e == 'x' ? 16 : 8;
                std::uint32_t code = e == 'x' ? 0 : static_cast<std::uint32_t>(e - '0');
                while (i < text.size()) {
                    const int digit = HexValue(text[i]);
                    if (digit < 0 || digit >= base)
                        break;
                    code = code * static_cast<std::uint32_t>(base) + static_cast<std::uint32_t>(digit);
                    ++i;
                }
                units.Add(code & 0xFFFF);
                units.Flush();
            } else if (e == '\n' || e == '\r') {
                // A line continued: "\n\r" and "\r\n" are one line end.
                if (i < text.size() && (text[i] == '\n' || text[i] == '\r') && text[i] != e)
                    ++i;
            } // any other escaped character is dropped
            keep = value.size();
        } else if (c == '"') {
            ++i;
            quoted = true;
            inQuotes = !inQuotes;
            keep = value.size();
            // Blanks after a closing quote are dropped, which joins neighbouring quoted pieces:
            // "a" "b" reads as ab.
            if (!inQuotes)
                i = skipBlanks(i);
        } else if (c == ',' && !inQuotes) {
            if (!quoted)
                chop();
            values.emplace_back();
            quoted = false;
            keep = 0;
            i = skipBlanks(i + 1);
        } else {
            value.push_back(c);
            ++i;
        }
    }
    // The last text has no comma after it to trigger its chop.
    if (!quoted)
        chop();
    return values;
}

// The text QSettings gives for a stored value: "@@" stands for a leading "@"; other "@" forms
// (byte arrays, sizes, variants) are no text of ours, and an "@Invalid()" is no value at all.
std::optional<std::string> StoredText(std::vector<std::string> values) {
    // Empty text still counts as stored, so Get returns it and not the default; nullopt below
    // leads to the default.
    if (values.size() != 1)
        return std::string(); // a list of several texts: toString() gives nothing
    std::string& text = values.front();
    if (text.starts_with("@@"))
        return text.substr(1);
    if (text == "@Invalid()")
        return std::nullopt;
    return std::move(text);
}

} // namespace

std::map<std::string, std::string, std::less<>> ParseQtIni(std::string_view text) {
    std::map<std::string, std::string, std::less<>> values;
    // Left in place, the byte order mark would hide a "[" at the start of the first line.
    if (text.starts_with("\xEF\xBB\xBF"))
        text.remove_prefix(3);
    std::string section;
    std::size_t at = 0;
    while (at < text.size()) {
        // One logical line: a line end inside quotes or after a backslash does not end it, and
        // a ";" outside quotes starts a comment to the line's end.
        std::size_t end = at;
        bool inQuotes = false;
        std::size_t commentAt = std::string_view::npos;
        while (end < text.size()) {
            const char c = text[end];
            if (c == '\\') {
                // The escaped byte is stepped over too, so an escaped quote does not switch
                // inQuotes; a backslash at the very end moves on by one only.
                end += end + 1 < text.size() ? std::size_t{2} : std::size_t{1};
                continue;
            }
            if (c == '"')
                inQuotes = !inQuotes;
            else if ((c == '\n' || c == '\r') && !inQuotes)
                break;
            else if (c == ';' && !inQuotes && commentAt == std::string_view::npos)
                commentAt = end;
            ++end;
        }
        // npos is the largest value, so without a comment end wins.
        std::string_view line = text.substr(at, std::min(end, commentAt) - at);
        // In "\r\n" the second character makes an empty line, which is skipped below.
        at = end + 1;
        line = Trimmed(line);
        if (line.empty())
            continue;
        if (line.front() == '[') {
            const std::size_t close = line.find(']');
            std::string_view name =
                Trimmed(line.substr(1, close == std::string_view::npos ? line.size() - 1 : close - 1));
            const auto lower = [](std::string_view s) {
                std::string l(s);
                for (char& c : l)
                    c = c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
                return l;
            };
            // [General] keys get no prefix, while [%General] is a real section of that name and
            // gives "General/".
            if (lower(name) == "general")
                section.clear();
            else if (lower(name) == "%general")
                section = std::string(name.substr(1)) + "/";
            else
                section = UnescapedKey(name) + "/";
            continue;
        }
        // The first "=" divides the line, so a=b=c has the value b=c. A line without one is
        // ignored.
        const std::size_t equals = line.find('=');
        if (equals == std::string_view::npos)
            continue;
        const std::string key = UnescapedKey(Trimmed(line.substr(0, equals)));
        if (key.empty())
            continue;
        // The last entry for a key wins, and a later "@Invalid()" also removes an earlier value.
        if (std::optional<std::string> value = StoredText(UnescapedValues(line.substr(equals + 1))))
            values[KeyForm(section + key)] = std::move(*value);
        else
            values.erase(KeyForm(section + key));
    }
    return values;
}

std::string IniPathIn(const std::string& configFolder) {
#ifdef _WIN32
    return configFolder + "\\Quorvel\\Quorvel.ini";
#else
    return configFolder + "/Quorvel/Quorvel.ini";
#endif
}

std::optional<std::string> XdgConfigFolder(const char* xdgConfigHome, const char* home) {
    // An empty variable fails this test as well and falls through to HOME; with HOME unset or
    // empty too, there is no folder.
    if (xdgConfigHome != nullptr && xdgConfigHome[0] == '/')
        return std::string(xdgConfigHome);
    if (home == nullptr || home[0] == '\0')
        return std::nullopt;
    return std::string(home) + "/.config";
}

IniSettingsStore::IniSettingsStore(const std::string& path) {
    if (const std::optional<std::string> text = ReadSmallFile(path, kMostBytes))
        m_values = ParseQtIni(*text);
}

IniSettingsStore IniSettingsStore::FromText(std::string_view text) {
    IniSettingsStore store;
    store.m_values = ParseQtIni(text);
    return store;
}

std::string IniSettingsStore::Get(const std::string& section, const std::string& key,
                                  const std::string& defaultText) const {
    // QSettings takes "/key" for a key outside any section, as the [General] ones are.
    const auto found = m_values.find(KeyForm(section.empty() ? key : section + "/" + key));
    return found == m_values.end() ? defaultText : found->second;
}

// Ignores the call, so Get goes on returning what was read at the start.
void IniSettingsStore::Set(const std::string& /*section*/, const std::string& /*key*/,
                           const std::string& /*text*/) {}

} // namespace quorvel
