/*
 * Joins a list of models into one and writes it as a single file. WriteAni and WriteMerge differ
 * only in the ListSelector they hand to WriteJoined, which does the checks, the join and the
 * write.
 */
#include "operations/write_joined.h"

#include "operations/file_lists.h"
#include "operations/join_models.h"
#include "operations/output_names.h"
#include "operations/write_files.h"

namespace quorvel {

namespace {

Outcome WriteJoined(const std::string& baseName, std::vector<SmfModel>&& models, const WriteOptions& options,
                    const std::string& outDir, const ReplaceRules& existing, ListSelector list,
                    const WriteControl& control) {
    const auto name = JoinedOutputName(baseName);
    if (!name)
        return Refusal(kNoBaseName);
    if (models.empty())
        return Refusal("No files in list box");
    // The count lines hold 16-bit numbers.
    if (models.size() > static_cast<std::size_t>(kMostFiles))
        return Refusal(kTooManyFiles);
    // The last check that can refuse. Everything up to here only reads the models, so a refusal
    // leaves the caller's list intact.
    if (auto refusal = RefuseExisting(outDir, {*name}, existing))
        return *refusal;
    // From here on the models are used up, even if the write is then stopped or fails; the line
    // count below must therefore come from joined.
    const SmfModel joined = JoinModels(std::move(models), list);
    const std::optional<WriteResult> result =
        WriteLinesAtomically(PathInFolder(outDir, *name), LineCount(joined), control,
                             [&](TextOut& out) { WriteModel(out, joined, options); });
    if (!result)
        return Cancelled();
    if (!*result)
        return CannotWrite(*name, result->fault);
    return SavedFiles({*name}, false);
}

} // namespace

Outcome WriteAni(const std::string& baseName, std::vector<SmfModel>&& models, const WriteOptions& options,
                 const std::string& outDir, const ReplaceRules& existing, const WriteControl& control) {
    // This std::move only casts: the list travels by reference down to JoinModels, and a refusal
    // on the way takes nothing from it.
    return WriteJoined(baseName, std::move(models), options, outDir, existing, ListSelector::Ani, control);
}

Outcome WriteMerge(const std::string& baseName, std::vector<SmfModel>&& models, const WriteOptions& options,
                   const std::string& outDir, const ReplaceRules& existing, const WriteControl& control) {
    return WriteJoined(baseName, std::move(models), options, outDir, existing, ListSelector::Merge, control);
}

} // namespace quorvel
