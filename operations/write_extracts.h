// Ani-rip and Part-strip: one or all entries of a model's list (its frames, its parts), each
// saved as a model of its own. The two differ in what an entry is, what its file holds and how
// the files may be named; everything else is this one writer. write_rips.h and write_strips.h
// give each its own names.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "model/records.h"
#include "model/write_steps.h"
#include "operations/outcome.h"
#include "operations/write_files.h"

namespace quorvel {

// Ani-rip's entries are the frames of part 1, Part-strip's the parts.
enum class ExtractKind { Frames, Parts };

// Which entries of a panel's list to extract: what its two options say.
enum class ExtractChoice { None, Selected, All };

// How Part-strip names the files of all parts: "use part name" / "use base name".
enum class NameChoice { PartName, BaseName };

// The base name proposed for all entries.
inline constexpr const char* kDefaultBaseName = "NewFile";

// The list of a loaded model: "1" … "N" from part 1's frame count, or the part names in
// order; empty when there is only one.
struct EntryList {
    std::vector<std::string> entries;
    std::string summary; // "Total Frames : N" or "Total Parts : N"
};
EntryList FillEntryList(ExtractKind kind, const SmfModel& model);

// "Total Frames : " or "Total Parts : " + count.
std::string EntrySummary(ExtractKind kind, std::size_t entryCount);
// The base name proposed when an entry is picked: "Frame" + entry + ".smf", or the part's
// name made safe as a file name + ".smf".
std::string ProposedName(ExtractKind kind, const std::string& entryText);
// The note for a model with one entry only.
inline constexpr const char* kNotAnimated = "Not an animated model";
inline constexpr const char* kOnlyOnePart = "Model has only one part";
inline const char* OnlyOneEntry(ExtractKind kind) {
    return kind == ExtractKind::Frames ? kNotAnimated : kOnlyOnePart;
}

// The entry (from 0) that text typed over a list names: an entry's own text (a frame number,
// a part's name), else an entry's number from 1, with spaces around it and leading zeros
// allowed; -1 when it names none.
int TypedEntry(const std::vector<std::string>& entries, std::string_view typed);
// When typed is a number past the list's entries: "Frame 99: the model has 12 frames" or
// "Part 9: the model has 3 parts"; empty otherwise, and for an empty list.
std::string PastTheEntries(ExtractKind kind, std::string_view typed, std::size_t entryCount);

struct ExtractRequest {
    std::string baseName; // as typed
    ExtractChoice choice = ExtractChoice::None;
    int selectedEntry = -1;                   // position in the list, from 0; -1 for none
    int entryCount = 0;                       // entries in the list
    NameChoice naming = NameChoice::PartName; // Part-strip's files of all parts only
    std::string typed;                        // the list's text, when no entry is selected
};

// Writes the entries into outDir (empty: the current folder). Refuses with "No Base Name",
// "Nothing to Extract" (or, with no entry selected, PastTheEntries of the typed text) or, for frames, "Frame Count Mismatch in" + CR LF + the part's name
// before anything is written; every output is written whole or not at all.
// A stop asked for through control ends it as cancelled: the file being written is abandoned,
// those written before stay. The model is only read (see ApplyExtractRules).
Outcome WriteExtracts(ExtractKind kind, const ExtractRequest& request, const SmfModel& model,
                      const WriteOptions& options, const std::string& outDir,
                      const ReplaceRules& existing = {}, const WriteControl& control = {});

// After a done WriteExtracts: the model takes the values it was written with (ApplyWriteRules),
// the header and every part for frames, the header and the parts written for parts.
void ApplyExtractRules(ExtractKind kind, const ExtractRequest& request, SmfModel& model,
                       const WriteOptions& options);

} // namespace quorvel
