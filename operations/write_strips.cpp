/*
 * Lists the parts of a model and writes one or all of them, each as a one-part file with all its
 * frames. WriteStrips checks the request against the model's parts, settles every file name, and
 * then has WriteEachFile stream the files, with partOfFile choosing the part for names, line
 * counts and contents alike.
 */
#include "operations/write_strips.h"

#include "operations/output_names.h"
#include "operations/write_files.h"

namespace quorvel {

std::string PartSummary(std::size_t entryCount) {
    return "Total Parts : " + std::to_string(entryCount);
}

std::string ProposedStripName(const std::string& entryText) {
    return SafeFileName(entryText) + ".smf";
}

PartList FillPartList(const SmfModel& model) {
    PartList list;
    // The list stays empty for a single part, and the summary then counts 0.
    list.multiPart = model.partCount > 1;
    if (list.multiPart) {
        for (const SmfPart& part : model.parts)
            list.entries.push_back(part.name);
    }
    list.summary = PartSummary(list.entries.size());
    return list;
}

Outcome WriteStrips(const StripRequest& request, const SmfModel& model, const WriteOptions& options,
                    const std::string& outDir, const ReplaceRules& existing, const WriteControl& control) {
    const auto base = SplitBaseName(request.baseName);
    if (!base)
        return Refusal(kNoBaseName);
    const bool selected = request.choice == ExtractChoice::Selected;
    // The bound for both choices, since the request's numbers become indexes into parts: with 3
    // parts, a picked entry must be 0 to 2 and a count 1 to 3.
    const int partCount = static_cast<int>(model.parts.size());
    if (request.choice == ExtractChoice::None ||
        (selected && (request.selectedEntry < 0 || request.selectedEntry >= partCount)) ||
        (!selected && (request.entryCount < 1 || request.entryCount > partCount)))
        return Refusal(kNothingToExtract);

    const int fileCount = selected ? 1 : request.entryCount;
    // The part that file i (from 0) holds.
    const auto partOfFile = [&](std::size_t i) -> const SmfPart& {
        // Returned by reference, as the lambda's return type says; plain auto deduction would copy
        // the part with all its frames at each call.
        return model.parts[selected ? static_cast<std::size_t>(request.selectedEntry) : i];
    };
    std::vector<std::string> names;
    for (int i = 1; i <= fileCount; ++i) {
        // The naming choice matters only for several files. With part names the number goes in
        // front, which tells parts of the same name apart; with the base name it follows.
        if (fileCount == 1)
            names.push_back(*base + ".smf");
        else if (request.naming == NameChoice::PartName)
            names.push_back(FileNumber(i) + SafeFileName(partOfFile(static_cast<std::size_t>(i - 1)).name) +
                            ".smf");
        else
            names.push_back(*base + FileNumber(i) + ".smf");
    }
    if (auto refusal = RefuseExisting(outDir, names, existing))
        return *refusal;

    return WriteEachFile(
        outDir, names, control, [&](std::size_t i) { return LineCount(partOfFile(i)); },
        [&](TextOut& out, std::size_t i) {
            // The header gets a part count of 1 instead of the model's own, to match the one part
            // written below it.
            WriteHeaderBlock(out, model, options, 1);
            WriteWholePart(out, partOfFile(i), options);
        });
}

} // namespace quorvel
