#include "operations/write_joined.h"

#include "operations/file_lists.h"
#include "operations/output_names.h"
#include "operations/write_files.h"

namespace quorvel {

namespace {

using JoinLines = void (*)(TextOut&, const std::vector<SmfModel>&, std::int16_t, const WriteOptions&);

void AniLines(TextOut& out, const std::vector<SmfModel>& models, std::int16_t count,
              const WriteOptions& options) {
    const SmfModel& first = models.front();
    const SmfPart& part = first.parts.front();
    WriteHeaderBlock(out, first, options, 1);
    WritePartBlock(out, part, options, count);
    for (const SmfModel& model : models)
        WriteVertexLines(out, model.parts.front().frames.front());
    WriteFaceLines(out, part);
}

void MergeLines(TextOut& out, const std::vector<SmfModel>& models, std::int16_t count,
                const WriteOptions& options) {
    const SmfModel& first = models.front();
    WriteHeaderBlock(out, first, options, count);
    // Every part carries the name the texture rule makes of model 1's part 1.
    const std::string texture = TextureWritten(first.parts.front().textureName, options);
    for (std::size_t i = 0; i < models.size(); ++i)
        WriteWholePart(out, models[i].parts.front(), options, &texture);
}

Outcome WriteJoined(const std::string& baseName, const std::vector<SmfModel>& models,
                    const WriteOptions& options, const std::string& outDir, const ReplaceRules& existing,
                    JoinLines lines, const WriteControl& control) {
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
    std::size_t lineCount = 0;
    for (const SmfModel& model : models)
        lineCount += LineCount(model);
    const auto steps = [&](TextOut& out) { lines(out, models, count, options); };
    const std::optional<WriteResult> result =
        WriteLinesAtomically(PathInFolder(outDir, *name), lineCount, control, steps);
    if (!result)
        return Cancelled();
    if (!*result)
        return CannotWrite(*name, result->fault);
    return SavedFiles({*name}, false);
}

} // namespace

Outcome WriteAni(const std::string& baseName, const std::vector<SmfModel>& models,
                 const WriteOptions& options, const std::string& outDir, const ReplaceRules& existing,
                 const WriteControl& control) {
    return WriteJoined(baseName, models, options, outDir, existing, &AniLines, control);
}

Outcome WriteMerge(const std::string& baseName, const std::vector<SmfModel>& models,
                   const WriteOptions& options, const std::string& outDir, const ReplaceRules& existing,
                   const WriteControl& control) {
    return WriteJoined(baseName, models, options, outDir, existing, &MergeLines, control);
}

} // namespace quorvel
