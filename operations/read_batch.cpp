#include "operations/read_batch.h"

#include <algorithm>

#include "io/file_bytes.h"
#include "model/read_file.h"

namespace quorvel {

namespace {

// Compares a count of a later Ani-mate file with the same part's count in the first file.
std::optional<std::string> CheckAgreement(const SmfModel& first, std::size_t part, CountField field,
                                          std::int16_t value) {
    // A part that the first file does not have cannot become a frame of its parts.
    if (part >= first.parts.size())
        return "Part Count Mismatch in";
    const SmfPart& reference = first.parts[part];
    switch (field) {
    case CountField::Vertex:
        if (value != reference.vertexCount)
            return "Vertex Count Mismatch in";
        break;
    case CountField::Frame:
        if (value != reference.frameCount)
            return "Frame Count Mismatch in";
        break;
    case CountField::Face:
        if (value != reference.faceCount)
            return "Face Count Mismatch in";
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
        bool mismatch = false;
        if (list == ListSelector::Ani && i > 0) {
            const SmfModel& first = batch.models.front();
            rules.checkCount = [&first, &mismatch](std::size_t part, CountField field, std::int16_t value) {
                auto fault = CheckAgreement(first, part, field, value);
                mismatch = fault.has_value();
                return fault;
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
            batch.faultAt = BatchFault{i, read.line, ReadFaultLine(read)};
            batch.agreementFault = mismatch;
            return batch;
        }
        if (progress)
            progress(i + 1, paths.size());
        bytesBefore += bytesHere;
    }
    return batch;
}

} // namespace quorvel
