#include "operations/write_joined.h"

#include "operations/atomic_file.h"
#include "operations/file_lists.h"
#include "operations/output_names.h"

namespace quorvel {

namespace {

using JoinText = std::string (*)(std::vector<SmfModel>&, std::int16_t, const WriteOptions&);

std::string AniText(std::vector<SmfModel>& models, std::int16_t count, const WriteOptions& options) {
    SmfModel& first = models.front();
    SmfPart& part = first.parts.front();
    TextOut out;
    WriteHeaderBlock(out, first, options, 1);
    WritePartBlock(out, part, options, count);
    for (const SmfModel& model : models)
        WriteVertexLines(out, model.parts.front().frames.front());
    WriteFaceLines(out, part);
    return out.Text();
}

std::string MergeText(std::vector<SmfModel>& models, std::int16_t count, const WriteOptions& options) {
    SmfModel& first = models.front();
    TextOut out;
    WriteHeaderBlock(out, first, options, count);
    WriteWholePart(out, first.parts.front(), options);
    const std::string texture = first.parts.front().textureName; // as the texture rule left it
    for (std::size_t i = 1; i < models.size(); ++i)
        WriteWholePart(out, models[i].parts.front(), options, &texture);
    return out.Text();
}

Outcome WriteJoined(const std::string& baseName, std::vector<SmfModel>& models, const WriteOptions& options,
                    const std::string& outDir, ExistingFiles existing, JoinText text) {
    const auto name = JoinedOutputName(baseName);
    if (!name)
        return Refusal(kNoBaseName);
    if (models.empty())
        return Refusal("No files in list box");
    // The count lines hold 16-bit numbers.
    if (models.size() > static_cast<std::size_t>(kMostFiles))
        return Refusal(kTooManyFiles);
    const auto count = static_cast<std::int16_t>(models.size());
    if (auto refusal = RefuseExisting(outDir, {*name}, existing))
        return *refusal;
    if (const WriteResult result =
            WriteFileAtomically(PathInFolder(outDir, *name), text(models, count, options));
        !result)
        return CannotWrite(*name, result.fault);
    return SavedFiles({*name}, false);
}

} // namespace

Outcome WriteAni(const std::string& baseName, std::vector<SmfModel>& models, const WriteOptions& options,
                 const std::string& outDir, ExistingFiles existing) {
    return WriteJoined(baseName, models, options, outDir, existing, &AniText);
}

Outcome WriteMerge(const std::string& baseName, std::vector<SmfModel>& models, const WriteOptions& options,
                   const std::string& outDir, ExistingFiles existing) {
    return WriteJoined(baseName, models, options, outDir, existing, &MergeText);
}

} // namespace quorvel
