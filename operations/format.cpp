/*
 * Sums up a model's counts and saves a model under a new name. The save settles the name and the
 * question of existing files first, so that a refusal returns before any line is written.
 */
#include "operations/format.h"

#include "operations/output_names.h"
#include "operations/write_files.h"

namespace quorvel {

FormatStats FillFormatStats(const SmfModel& model) {
    FormatStats stats;
    stats.version = model.version;
    stats.partCount = model.partCount;
    for (const SmfPart& part : model.parts) {
        // One product fits a signed 32-bit integer (32767 * 32767 = 1073676289), but the sum over
        // three such parts does not.
        stats.vertices += std::int64_t{part.frameCount} * std::int64_t{part.vertexCount};
        stats.faces += part.faceCount;
    }
    if (!model.parts.empty()) {
        stats.frames = model.parts.front().frameCount;
        stats.animated = stats.frames > 1;
    }
    return stats;
}

Outcome WriteFormat(const std::string& title, const SmfModel& model, const WriteOptions& options,
                    const std::string& outDir, const ReplaceRules& existing, const WriteControl& control) {
    const auto name = FormatOutputName(title);
    if (!name)
        return Refusal("No File Selected", kTitleNote, MessageIcon::Information);
    if (auto refusal = RefuseExisting(outDir, {*name}, existing))
        return *refusal;
    const auto steps = [&](TextOut& out) { WriteModel(out, model, options); };
    const std::optional<WriteResult> result =
        WriteLinesAtomically(PathInFolder(outDir, *name), LineCount(model), control, steps);
    // Two levels of answer: an empty optional means the save was cancelled, a result that tests
    // false means it failed and carries the fault.
    if (!result)
        return Cancelled();
    if (!*result)
        return CannotWrite(*name, result->fault);
    return Done("Saved as : " + *name + " !", {*name});
}

} // namespace quorvel
