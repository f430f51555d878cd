#include "operations/read_batch.h"

#include <algorithm>

#include "io/file_bytes.h"
#include "model/read_file.h"

namespace quorvel {

namespace {

// What a count of a later Ani-mate file disagrees with, for the fault: the fault's text and
// what differs ("vertex count 120, the first file has 8").
struct Disagreement {
    std::string fault;
    std::string what;
};

constexpr std::string_view kPartCountMismatch = "Part Count Mismatch in";

std::string Differs(const char* count, long value, long first) {
    return std::string(count) + " " + std::to_string(value) + ", the first file has " + std::to_string(first);
}

// Compares a count of a later Ani-mate file with the same part's count in the first file. A
// part count that differs is told without what differs: only the later file's header has it.
std::optional<Disagreement> CheckAgreement(const SmfModel& first, std::size_t part, CountField field,
                                           std::int16_t value) {
    // A part that the first file does not have cannot become a frame of its parts.
    if (part >= first.parts.size())
        return Disagreement{std::string(kPartCountMismatch), {}};
    const SmfPart& reference = first.parts[part];
    switch (field) {
    case CountField::Vertex:
        if (value != reference.vertexCount)
            return Disagreement{"Vertex Count Mismatch in", Differs("vertex count", value, reference.vertexCount)};
        break;
    case CountField::Frame:
        if (value != reference.frameCount)
            return Disagreement{"Frame Count Mismatch in", Differs("frame count", value, reference.frameCount)};
        break;
    case CountField::Face:
        if (value != reference.faceCount)
            return Disagreement{"Face Count Mismatch in", Differs("face count", value, reference.faceCount)};
        break;
    }
    return std::nullopt;
}

} // namespace

BatchResult ReadBatch(const std::vector<std::string>& paths, ListSelector list, const BatchProgress& progress,
                      const BatchControl& control) {
    BatchResult batch;
    batch.models.reserve(paths.size()); // the agreement check holds on to the first model
    std::uint64_t totalBytes = 0;
    if (control.bytes) {
        for (const std::string& path : paths)
            totalBytes += FileSize(path);
    }
    std::uint64_t bytesBefore = 0; // of the files read whole
    for (std::size_t i = 0; i < paths.size(); ++i) {
        ReadRules rules;
        rules.notSmfText = "Corrupted File or Not SMF";
        rules.stop = control.stop;
        std::uint64_t bytesHere = 0;
        if (control.bytes) {
            rules.progress = [&](std::uint64_t done, std::uint64_t) {
                bytesHere = done;
                control.bytes(bytesBefore + done, std::max(totalBytes, bytesBefore + done));
            };
        }
        std::optional<Disagreement> mismatch;
        if (list == ListSelector::Ani && i > 0) {
            const SmfModel& first = batch.models.front();
            rules.checkCount = [&](std::size_t part, CountField field, std::int16_t value) -> std::optional<std::string> {
                mismatch = CheckAgreement(first, part, field, value);
                if (!mismatch)
                    return std::nullopt;
                return mismatch->fault;
            };
        }
        ReadResult read = ReadModelFile(paths[i], rules);
        batch.models.push_back(std::move(read.model));
        if (read.cancelled) {
            batch.cancelled = true;
            return batch;
        }
        if (!read.ok()) {
            // In a list the user must know which file it was.
            batch.fault = Message{ReadFaultText(read, paths[i]), kTitleReadError, MessageIcon::Information};
            batch.faultAt = BatchFault{i, read.line, ReadFaultLine(read), {}};
            batch.agreementFault = mismatch.has_value();
            if (mismatch) {
                if (mismatch->fault == kPartCountMismatch) {
                    mismatch->what =
                        Differs("part count", batch.models.back().partCount, batch.models.front().partCount);
                }
                batch.fault->text += "\r\n" + mismatch->what;
                batch.faultAt->differs = mismatch->what;
            }
            return batch;
        }
        if (progress)
            progress(i + 1, paths.size());
        bytesBefore += bytesHere;
    }
    return batch;
}

} // namespace quorvel
