// Ani-rip: one or all frames of a model, each saved as a single-frame model, through the
// extract writer.
#pragma once

#include <string>

#include "operations/write_extracts.h"

namespace quorvel {

using FrameList = EntryList;
using RipRequest = ExtractRequest;

// The frame list: entries "1" … "N" from part 1's frame count, empty when the model is not
// animated.
inline FrameList FillFrameList(const SmfModel& model) {
    return FillEntryList(ExtractKind::Frames, model);
}

// "Total Frames : " + count.
inline std::string FrameSummary(std::size_t entryCount) {
    return EntrySummary(ExtractKind::Frames, entryCount);
}

// "Frame" + entry + ".smf".
inline std::string ProposedRipName(const std::string& entryText) {
    return ProposedName(ExtractKind::Frames, entryText);
}

// Every file holds frame N of every part, each part declaring one frame.
inline Outcome WriteRips(const RipRequest& request, const SmfModel& model, const WriteOptions& options,
                         const std::string& outDir, const ReplaceRules& existing = {},
                         const WriteControl& control = {}) {
    return WriteExtracts(ExtractKind::Frames, request, model, options, outDir, existing, control);
}

} // namespace quorvel
