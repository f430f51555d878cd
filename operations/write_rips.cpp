/*
 * Lists the frames of a model and writes one or all of them as single-frame files. WriteRips
 * checks the request, then the frames of every part, then the file names, and only then lets
 * WriteEachFile call RipLines for each file. Entries shown to the user count from 1, while
 * positions in the list and in a part's frames count from 0.
 */
#include "operations/write_rips.h"

#include "operations/output_names.h"
#include "operations/write_files.h"

namespace quorvel {

namespace {

// One single-frame model: every part with the given frame (from 0) and a frame count of 1.
void RipLines(TextOut& out, const SmfModel& model, std::size_t frame, const WriteOptions& options) {
    WriteHeaderBlock(out, model, options, model.partCount);
    for (const SmfPart& part : model.parts) {
        WritePartBlock(out, part, options, 1);
        // Unchecked index: WriteRips has made sure beforehand that each part holds this frame.
        WriteVertexLines(out, part.frames[frame]);
        WriteFaceLines(out, part);
    }
}

} // namespace

std::string FrameSummary(std::size_t entryCount) {
    return "Total Frames : " + std::to_string(entryCount);
}

std::string ProposedRipName(const std::string& entryText) {
    return "Frame" + entryText + ".smf";
}

FrameList FillFrameList(const SmfModel& model) {
    FrameList list;
    // Part 1 alone decides the list's length; a model without parts counts as 0 frames and gets an
    // empty list.
    const int frames = model.parts.empty() ? 0 : model.parts.front().frameCount;
    list.animated = frames > 1;
    if (list.animated) {
        for (int i = 1; i <= frames; ++i)
            list.entries.push_back(std::to_string(i));
    }
    list.summary = FrameSummary(list.entries.size());
    return list;
}

Outcome WriteRips(const RipRequest& request, const SmfModel& model, const WriteOptions& options,
                  const std::string& outDir, const ReplaceRules& existing, const WriteControl& control) {
    const auto base = SplitBaseName(request.baseName);
    if (!base)
        return Refusal(kNoBaseName);
    const bool selected = request.choice == ExtractChoice::Selected;
    // Only the lower bounds are tested here; a frame beyond what some part holds is refused by the
    // loop over the parts below.
    if (request.choice == ExtractChoice::None || (selected && request.selectedEntry < 0) ||
        (!selected && request.entryCount < 1))
        return Refusal(kNothingToExtract);

    const int fileCount = selected ? 1 : request.entryCount;
    // A count, not a position: entry 4 picked gives 5, so each part needs at least 5 frames for
    // frames[4] to exist. For all of 12 entries it is 12.
    const int lastFrame = selected ? request.selectedEntry + 1 : request.entryCount;
    // Every part must have every frame asked for before the first file is written.
    for (const SmfPart& part : model.parts) {
        if (part.frames.size() < static_cast<std::size_t>(lastFrame))
            return Refusal("Frame Count Mismatch in\r\n" + part.name);
    }

    std::vector<std::string> names;
    // A single file takes the plain base name without a number, also when all entries are asked
    // for and there is just one.
    for (int i = 1; i <= fileCount; ++i)
        names.push_back(fileCount == 1 ? *base + ".smf" : *base + FileNumber(i) + ".smf");
    if (auto refusal = RefuseExisting(outDir, names, existing))
        return *refusal;

    // File i holds frame i of every part, or the one frame picked.
    const auto frameOf = [&](std::size_t i) {
        return selected ? static_cast<std::size_t>(request.selectedEntry) : i;
    };
    const auto lineCount = [&](std::size_t i) {
        // Vertex lines of the one frame plus the face lines, over all parts: two parts of 100
        // vertices and 50 faces each give 300. It is the total that progress is told against.
        std::size_t lines = 0;
        for (const SmfPart& part : model.parts)
            lines += part.frames[frameOf(i)].vertices.size() + part.faces.size();
        return lines;
    };
    return WriteEachFile(outDir, names, control, lineCount,
                         [&](TextOut& out, std::size_t i) { RipLines(out, model, frameOf(i), options); });
}

} // namespace quorvel
