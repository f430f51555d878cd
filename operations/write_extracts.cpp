#include "operations/write_extracts.h"

#include <algorithm>
#include <limits>

#include "operations/output_names.h"
#include "operations/write_files.h"

namespace quorvel {

namespace {

// One single-frame model: every part with the given frame (from 0) and a frame count of 1.
void FrameLines(TextOut& out, const SmfModel& model, std::size_t frame, const WriteOptions& options) {
    WriteHeaderBlock(out, model, options, model.partCount);
    for (const SmfPart& part : model.parts) {
        WritePartBlock(out, part, options, 1);
        WriteVertexLines(out, part.frames[frame]);
        WriteFaceLines(out, part);
    }
}

// The number that text is, as digits without leading zeros ("0" for zeros only), after
// spaces around it are dropped; empty when it is no number.
std::string NumberText(std::string_view text) {
    const std::size_t first = text.find_first_not_of(' ');
    if (first == std::string_view::npos)
        return {};
    text = text.substr(first, text.find_last_not_of(' ') - first + 1);
    if (text.find_first_not_of("0123456789") != std::string_view::npos)
        return {};
    const std::size_t nonZero = text.find_first_not_of('0');
    return std::string(nonZero == std::string_view::npos ? std::string_view("0") : text.substr(nonZero));
}

std::size_t FrameLineCount(const SmfModel& model, std::size_t frame) {
    std::size_t lines = 0;
    for (const SmfPart& part : model.parts)
        lines += part.frames[frame].vertices.size() + part.faces.size();
    return lines;
}

// One single-part model: the part whole, with all its frames.
void PartLines(TextOut& out, const SmfModel& model, const SmfPart& part, const WriteOptions& options) {
    WriteHeaderBlock(out, model, options, 1);
    WriteWholePart(out, part, options);
}

} // namespace

EntryList FillEntryList(ExtractKind kind, const SmfModel& model) {
    EntryList list;
    if (kind == ExtractKind::Frames) {
        const int frames = model.parts.empty() ? 0 : model.parts.front().frameCount;
        for (int i = 1; frames > 1 && i <= frames; ++i)
            list.entries.push_back(std::to_string(i));
    } else if (model.partCount > 1) {
        for (const SmfPart& part : model.parts)
            list.entries.push_back(part.name);
    }
    list.summary = EntrySummary(kind, list.entries.size());
    return list;
}

std::string EntrySummary(ExtractKind kind, std::size_t entryCount) {
    return (kind == ExtractKind::Frames ? "Total Frames : " : "Total Parts : ") + std::to_string(entryCount);
}

int TypedEntry(const std::vector<std::string>& entries, std::string_view typed) {
    for (std::size_t i = 0; i < entries.size(); ++i) {
        if (entries[i] == typed)
            return static_cast<int>(i);
    }
    const std::string number = NumberText(typed);
    // Longer than any count of entries a list may hold.
    if (number.empty() || number.size() > 9)
        return -1;
    const std::size_t n = std::stoul(number);
    return n >= 1 && n <= entries.size() ? static_cast<int>(n - 1) : -1;
}

std::string PastTheEntries(ExtractKind kind, std::string_view typed, std::size_t entryCount) {
    // An empty list has been told of already ("Not an animated model"); a list holds two or more.
    const std::string number = NumberText(typed);
    if (entryCount == 0 || number.empty() || (number.size() <= 9 && std::stoul(number) >= 1 && std::stoul(number) <= entryCount))
        return {};
    const bool frames = kind == ExtractKind::Frames;
    return std::string(frames ? "Frame " : "Part ") + number + ": the model has " + std::to_string(entryCount) +
           (frames ? " frames" : " parts");
}

std::string ProposedName(ExtractKind kind, const std::string& entryText) {
    if (kind == ExtractKind::Frames)
        return "Frame" + entryText + ".smf";
    return SafeFileName(entryText) + ".smf";
}

Outcome WriteExtracts(ExtractKind kind, const ExtractRequest& request, const SmfModel& model,
                      const WriteOptions& options, const std::string& outDir, const ReplaceRules& existing,
                      const WriteControl& control) {
    const auto base = SplitBaseName(request.baseName);
    if (!base)
        return Refusal(kNoBaseName);
    const bool selected = request.choice == ExtractChoice::Selected;
    const bool parts = kind == ExtractKind::Parts;
    // A part must be one the model has; a frame missing in a part is told by name below.
    const int limit = parts ? static_cast<int>(model.parts.size()) : std::numeric_limits<int>::max();
    if (request.choice != ExtractChoice::All && request.selectedEntry < 0) {
        if (std::string past = PastTheEntries(kind, request.typed, static_cast<std::size_t>(
                                                                       std::max(request.entryCount, 0)));
            !past.empty())
            return Refusal(past);
    }
    if (request.choice == ExtractChoice::None ||
        (selected && (request.selectedEntry < 0 || request.selectedEntry >= limit)) ||
        (!selected && (request.entryCount < 1 || request.entryCount > limit)))
        return Refusal(kNothingToExtract);

    const int fileCount = selected ? 1 : request.entryCount;
    // The entry (frame or part, from 0) that file i (from 0) holds.
    const auto entryOf = [&](std::size_t i) {
        return selected ? static_cast<std::size_t>(request.selectedEntry) : i;
    };
    if (!parts) {
        // Every part must have every frame asked for before the first file is written.
        const std::size_t lastFrame = entryOf(static_cast<std::size_t>(fileCount - 1)) + 1;
        for (const SmfPart& part : model.parts) {
            if (part.frames.size() < lastFrame)
                return Refusal("Frame Count Mismatch in\r\n" + part.name);
        }
    }

    std::vector<std::string> names;
    for (int i = 1; i <= fileCount; ++i) {
        if (fileCount == 1)
            names.push_back(*base + ".smf");
        else if (parts && request.naming == NameChoice::PartName)
            names.push_back(FileNumber(i) +
                            SafeFileName(model.parts[entryOf(static_cast<std::size_t>(i - 1))].name) +
                            ".smf");
        else
            names.push_back(*base + FileNumber(i) + ".smf");
    }
    std::vector<bool> skipped;
    if (auto refusal = RefuseExisting(outDir, names, existing, &skipped))
        return *refusal;
    // The files the user chose to skip drop out; the others keep their names and entries.
    std::vector<std::string> kept;
    std::vector<std::size_t> keptEntries;
    for (std::size_t i = 0; i < names.size(); ++i) {
        if (i < skipped.size() && skipped[i])
            continue;
        kept.push_back(names[i]);
        keptEntries.push_back(entryOf(i));
    }

    const auto lineCount = [&](std::size_t i) {
        return parts ? LineCount(model.parts[keptEntries[i]]) : FrameLineCount(model, keptEntries[i]);
    };
    return WriteEachFile(outDir, kept, control, lineCount, [&](TextOut& out, std::size_t i) {
        if (parts)
            PartLines(out, model, model.parts[keptEntries[i]], options);
        else
            FrameLines(out, model, keptEntries[i], options);
    });
}

void ApplyExtractRules(ExtractKind kind, const ExtractRequest& request, SmfModel& model,
                       const WriteOptions& options) {
    if (kind == ExtractKind::Parts && request.choice == ExtractChoice::Selected)
        ApplyWriteRules(model, options, static_cast<std::size_t>(request.selectedEntry));
    else
        ApplyWriteRules(model, options);
}

} // namespace quorvel
