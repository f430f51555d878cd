#include "operations/write_strips.h"

#include "operations/output_names.h"
#include "operations/streamed_file.h"

namespace quorvel {

std::string PartSummary(std::size_t entryCount) {
    return "Total Parts : " + std::to_string(entryCount);
}

std::string ProposedStripName(const std::string& entryText) {
    return SafeFileName(entryText) + ".smf";
}

PartList FillPartList(const SmfModel& model) {
    PartList list;
    list.multiPart = model.partCount > 1;
    if (list.multiPart) {
        for (const SmfPart& part : model.parts)
            list.entries.push_back(part.name);
    }
    list.summary = PartSummary(list.entries.size());
    return list;
}

Outcome WriteStrips(const StripRequest& request, SmfModel& model, const WriteOptions& options,
                    const std::string& outDir, ExistingFiles existing, const WriteControl& control) {
    const auto base = SplitBaseName(request.baseName);
    if (!base)
        return Refusal(kNoBaseName);
    const bool selected = request.choice == ExtractChoice::Selected;
    const int partCount = static_cast<int>(model.parts.size());
    if (request.choice == ExtractChoice::None ||
        (selected && (request.selectedEntry < 0 || request.selectedEntry >= partCount)) ||
        (!selected && (request.entryCount < 1 || request.entryCount > partCount)))
        return Refusal(kNothingToExtract);

    const int fileCount = selected ? 1 : request.entryCount;
    const auto partOfFile = [&](int i) -> SmfPart& {
        const int partNumber = selected ? request.selectedEntry + 1 : i;
        return model.parts[static_cast<std::size_t>(partNumber - 1)];
    };
    std::vector<std::string> names;
    for (int i = 1; i <= fileCount; ++i) {
        if (fileCount == 1)
            names.push_back(*base + ".smf");
        else if (request.naming == NameChoice::PartName)
            names.push_back(FileNumber(i) + SafeFileName(partOfFile(i).name) + ".smf");
        else
            names.push_back(*base + FileNumber(i) + ".smf");
    }
    if (auto refusal = RefuseExisting(outDir, names, existing))
        return *refusal;

    const WrittenFields before(model);
    std::vector<std::string> written;
    for (int i = 1; i <= fileCount; ++i) {
        const std::string& name = names[static_cast<std::size_t>(i - 1)];
        SmfPart& part = partOfFile(i);
        const auto steps = [&](TextOut& out) {
            WriteHeaderBlock(out, model, options, 1);
            WriteWholePart(out, part, options);
        };
        const std::optional<WriteResult> result =
            WriteLinesAtomically(PathInFolder(outDir, name), LineCount(part), control, steps);
        if (!result) {
            before.Restore(model);
            return Cancelled(std::move(written));
        }
        if (!*result)
            return CannotWrite(name, result->fault, std::move(written));
        written.push_back(name);
    }
    return SavedFiles(std::move(written), fileCount > 1);
}

} // namespace quorvel
