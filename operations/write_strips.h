// Part-strip: one or all parts of a model, each saved as a single-part model, through the
// extract writer.
#pragma once

#include <string>

#include "operations/write_extracts.h"

namespace quorvel {

using PartList = EntryList;
using StripRequest = ExtractRequest;

// The part list: the part names in order, empty for a one-part model.
inline PartList FillPartList(const SmfModel& model) {
    return FillEntryList(ExtractKind::Parts, model);
}

// "Total Parts : " + count.
inline std::string PartSummary(std::size_t entryCount) {
    return EntrySummary(ExtractKind::Parts, entryCount);
}

// The part's name, made safe as a file name, + ".smf".
inline std::string ProposedStripName(const std::string& entryText) {
    return ProposedName(ExtractKind::Parts, entryText);
}

// Every file holds one part whole, with all its frames, and declares one part.
inline Outcome WriteStrips(const StripRequest& request, const SmfModel& model, const WriteOptions& options,
                           const std::string& outDir, const ReplaceRules& existing = {},
                           const WriteControl& control = {}) {
    return WriteExtracts(ExtractKind::Parts, request, model, options, outDir, existing, control);
}

} // namespace quorvel
