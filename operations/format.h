// Format: the statistics of one model and its copy in another SMF version.
#pragma once

#include <cstdint>
#include <string>

#include "model/records.h"
#include "model/write_steps.h"
#include "operations/outcome.h"
#include "operations/write_files.h"

namespace quorvel {

struct FormatStats {
    std::int16_t version = 0; // 5 for a v4a model
    std::int16_t partCount = 0;
    std::int64_t vertices = 0; // vertex records over all parts and frames
    std::int64_t faces = 0;    // over all parts
    std::int16_t frames = 0;   // of part 1
    bool animated = false;     // part 1 has more than one frame
};

FormatStats FillFormatStats(const SmfModel& model);

// Saves the model as "New" + title in outDir (empty: the current folder). "No File Selected"
// for "*.SMF" or an empty title; "Saved as : NAME !" when done.
// A stop asked for through control ends it as cancelled. The model is only read: once the save
// is done, ApplyWriteRules gives it what was written.
Outcome WriteFormat(const std::string& title, const SmfModel& model, const WriteOptions& options,
                    const std::string& outDir, const ReplaceRules& existing = {},
                    const WriteControl& control = {});

} // namespace quorvel
