#include "operations/format.h"

#include "operations/atomic_file.h"
#include "operations/output_names.h"

namespace quorvel {

FormatStats FillFormatStats(const SmfModel& model) {
    FormatStats stats;
    stats.version = model.version;
    stats.partCount = model.partCount;
    for (const SmfPart& part : model.parts) {
        stats.vertices += std::int64_t{part.frameCount} * std::int64_t{part.vertexCount};
        stats.faces += part.faceCount;
    }
    if (!model.parts.empty()) {
        stats.frames = model.parts.front().frameCount;
        stats.animated = stats.frames > 1;
    }
    return stats;
}

Outcome WriteFormat(const std::string& title, SmfModel& model, const WriteOptions& options,
                    const std::string& outDir, ExistingFiles existing) {
    const auto name = FormatOutputName(title);
    if (!name)
        return Refusal("No File Selected", kTitleNote, MessageIcon::Information);
    if (auto refusal = RefuseExisting(outDir, {*name}, existing))
        return *refusal;
    if (const WriteResult result =
            WriteFileAtomically(PathInFolder(outDir, *name), WriteModelText(model, options));
        !result)
        return CannotWrite(*name, result.fault);
    return Done("Saved as : " + *name + " !", {*name});
}

} // namespace quorvel
