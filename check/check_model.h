// A check of every problem of an SMF file, not only the first: what the reader refuses, and
// what the preview and the engine would trip on in a file that reads.
//
// A lenient walk of its own beside the reader, so that the reader stays as fast as it is: it
// types the same items by the same rules, and after a fault goes on at the next line where
// the writers' line layout can be found again.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <stop_token>
#include <string>
#include <string_view>
#include <vector>

namespace quorvel {

enum class Severity { Error, Warning, Note };

// "error", "warning", "note": as compilers name them.
std::string_view SeverityName(Severity severity);

struct Problem {
    std::size_t line = 0; // 0 when it lies on no line of the file
    Severity severity = Severity::Error;
    std::string text;  // one line: "Vert Z: 'oops' is not a number"
    std::string fault; // the reader's own fault text, for an error it refuses
    bool operator==(const Problem&) const = default;
};

struct CheckOptions {
    std::size_t maxProblems = 100; // problems listed; the rest are only counted
    std::size_t shownAlike = 3;    // problems of one kind listed in a part before they are folded
    // A stop asked for here ends the check soon, its report cancelled.
    std::stop_token stop;
    // Told, on the checking thread, how far the check has come (in no unit of its own).
    std::function<void(std::uint64_t done, std::uint64_t total)> progress;
};

struct CheckReport {
    std::vector<Problem> problems; // in the order of the file, folded and capped
    std::size_t errors = 0;        // every error found, listed or not
    std::size_t warnings = 0;      // every warning found, listed or not
    std::size_t unlisted = 0;      // problems found past the cap
    bool complete = false;         // the walk reached the end of the model
    bool cancelled = false;        // stopped through CheckOptions::stop; the report is partial
};

// Checks a model's bytes. Texture names are looked for in folder; an empty folder skips that.
CheckReport CheckModelText(std::string_view bytes, const std::string& folder, const CheckOptions& options = {});

// Checks the file at path (UTF-8); textures are looked for beside it.
CheckReport CheckModelFile(const std::string& path, const CheckOptions& options = {});

// The verdict of a report: "2 errors, 5 warnings", "no problems".
std::string Verdict(const CheckReport& report);

} // namespace quorvel
