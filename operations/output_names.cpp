/*
 * Turns typed titles and names from models into output file names, and checks finished names
 * against the disk before a save starts. The name builders work on text alone; RefuseExisting is
 * the step that looks at files and puts questions to the user. SafeFileName and WindowsNameFault
 * share the device-name test, but the first repairs a name while the second explains what is wrong
 * with it and changes nothing.
 */
#include "operations/output_names.h"

#include <algorithm>
#include <filesystem>

#include "io/atomic_file.h"
#include "io/path_names.h"
#include "io/utf8_path.h"

namespace quorvel {

namespace {

constexpr std::string_view kSmfEnding = ".SMF";

bool Refused(std::string_view typed) {
    return typed.empty() || typed == kNoFileName;
}

// Changes ASCII letters only, whatever the locale, so the bytes of a multi-byte UTF-8 character
// pass through unchanged.
char Upper(char c) {
    return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}

// Windows opens a device, not a file, for these names, whatever follows them after a dot.
bool IsDeviceName(std::string_view stem) {
    std::string upper(stem);
    std::transform(upper.begin(), upper.end(), upper.begin(), Upper);
    if (upper == "CON" || upper == "PRN" || upper == "AUX" || upper == "NUL")
        return true;
    // The size test comes first so that upper[3] exists; "com1" matches, while "COM0" and "COM10"
    // do not.
    return upper.size() == 4 && (upper.starts_with("COM") || upper.starts_with("LPT")) && upper[3] >= '1' &&
           upper[3] <= '9';
}

} // namespace

std::string RemoveSpaces(std::string_view text) {
    std::string result;
    result.reserve(text.size());
    std::copy_if(text.begin(), text.end(), std::back_inserter(result), [](char c) { return c != ' '; });
    return result;
}

bool EndsWithSmf(std::string_view name) {
    // Without this test the subtraction below would wrap around for a short name and substr would
    // throw.
    if (name.size() < kSmfEnding.size())
        return false;
    const std::string_view tail = name.substr(name.size() - kSmfEnding.size());
    return std::equal(tail.begin(), tail.end(), kSmfEnding.begin(),
                      [](char a, char b) { return Upper(a) == b; });
}

std::optional<std::string> FormatOutputName(std::string_view title) {
    if (Refused(title))
        return std::nullopt;
    std::string name = "New" + RemoveSpaces(title);
    if (!EndsWithSmf(name))
        name += ".smf";
    return name;
}

std::optional<std::string> SplitBaseName(std::string_view typed) {
    if (Refused(typed))
        return std::nullopt;
    std::string base = RemoveSpaces(typed);
    // One ending goes, so "a.smf.smf" leaves "a.smf".
    if (EndsWithSmf(base))
        base.erase(base.size() - kSmfEnding.size());
    return base;
}

std::optional<std::string> JoinedOutputName(std::string_view typed) {
    if (Refused(typed))
        return std::nullopt;
    std::string name = RemoveSpaces(typed);
    if (!EndsWithSmf(name))
        name += kSmfEnding;
    return name;
}

std::string FileNumber(int number) {
    std::string text = std::to_string(number);
    if (text.size() < 2)
        text.insert(0, 1, '0');
    return text;
}

std::string SafeFileName(std::string_view name) {
    // A name from an old file in a Windows code page is no UTF-8: its odd bytes cannot name a
    // file on Windows, and would read as another name on every other system.
    std::string safe = ValidUtf8(name, '_');
    for (char& c : safe) {
        // Where char is signed, bytes from 0x80 up would be negative and compare below 0x20, so
        // non-ASCII letters would be lost.
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x20 || byte == 0x7F || std::string_view("\\/:*?\"<>|").find(c) != std::string_view::npos)
            c = '_';
    }
    // "." and ".." name folders, and Windows drops the dots and spaces at a name's end, so
    // that "a." and "a" would be one file there.
    if (!safe.empty() && safe.find_first_not_of('.') == std::string::npos)
        return "_";
    for (auto c = safe.rbegin(); c != safe.rend() && (*c == '.' || *c == ' '); ++c)
        *c = '_';
    // Comes after the end dots are replaced: "CON." is already "CON_" here and needs no prefix,
    // while "nul.txt" becomes "_nul.txt".
    if (IsDeviceName(std::string_view(safe).substr(0, safe.find('.'))))
        safe.insert(0, 1, '_');
    return safe;
}

std::optional<std::string> WindowsNameFault(std::string_view path) {
    const std::size_t last = path.find_last_of("/\\");
    // Judges what follows the last separator, so the drive colon in "C:\out\a.smf" is no fault,
    // and a path that ends in a separator has an empty name, which passes.
    const std::string_view name = last == std::string_view::npos ? path : path.substr(last + 1);
    if (name.find(':') != std::string_view::npos)
        return "\"" + std::string(name) + "\" holds \":\", which names a stream of another file on Windows";
    if (!name.empty() && (name.back() == '.' || name.back() == ' '))
        return "\"" + std::string(name) + "\" ends in a dot or a space, which Windows drops";
    if (IsDeviceName(name.substr(0, name.find('.'))))
        return "\"" + std::string(name) + "\" names a device on Windows, not a file";
    return std::nullopt;
}

std::optional<Outcome> RefuseExisting(const std::string& folder, const std::vector<std::string>& names,
                                      const ReplaceRules& existing, std::vector<bool>* skipped) {
    const bool several = names.size() > 1;
    bool replaceAll = false;
    std::vector<bool> left(names.size(), false);
    for (std::size_t i = 0; i < names.size(); ++i) {
        const std::string& name = names[i];
        const std::string path = PathInFolder(folder, name);
        // The same file by any name: a link, another spelling, another case where names ignore it.
        const bool source = std::any_of(existing.sources.begin(), existing.sources.end(),
                                        [&](const std::string& read) { return SameFile(path, read); });
        if (source && !existing.ask)
            return ReplacingSource(name);
        if (!source) {
            // With no question left to ask, replacing needs no look at the disk; Keep goes on to
            // the test below.
            if (existing.existing == ExistingFiles::Replace && (!existing.ask || replaceAll))
                continue;
            std::error_code ec;
            const auto status = std::filesystem::symlink_status(PathFromUtf8(path), ec);
            if (!std::filesystem::exists(status))
                continue;
            if (existing.existing == ExistingFiles::Keep)
                return NotReplacing(name);
            // A folder by that name cannot be replaced: the save goes on to say so.
            if (std::filesystem::is_directory(status))
                continue;
        }
        // ask is set whenever this is reached: a source without it was refused above, and another
        // file gets here only under Replace with ask given.
        switch (existing.ask(ReplaceQuestion{name, source, several})) {
        case ReplaceAnswer::Replace:
            break;
        case ReplaceAnswer::ReplaceAll:
            replaceAll = true;
            break;
        case ReplaceAnswer::Skip:
            // A caller that passes no list could not learn which file to leave out, so the whole
            // action stops instead.
            if (!several || skipped == nullptr)
                return Cancelled();
            left[i] = true;
            break;
        case ReplaceAnswer::Cancel:
            return Cancelled();
        }
    }
    // all_of is true for an empty range, so the first test keeps an empty list of names from
    // ending as cancelled.
    if (!names.empty() && std::all_of(left.begin(), left.end(), [](bool skip) { return skip; }))
        return Cancelled();
    // Filled only when the action may go on; an early return leaves the caller's list as it was.
    if (skipped != nullptr)
        *skipped = std::move(left);
    return std::nullopt;
}

} // namespace quorvel
