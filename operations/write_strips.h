// Part-strip: one or all parts of a model, each saved as a single-part model.
#pragma once

#include <string>
#include <vector>

#include "model/records.h"
#include "model/write_steps.h"
#include "operations/outcome.h"
#include "operations/write_files.h"
#include "operations/write_rips.h"

namespace quorvel {

// The part list of a loaded model: the part names in order, empty for a one-part model.
struct PartList {
    std::vector<std::string> entries;
    std::string summary; // "Total Parts : N"
    bool multiPart = false;
};
PartList FillPartList(const SmfModel& model);

inline constexpr const char* kOnlyOnePart = "Model has only one part";

// "Total Parts : " + count.
std::string PartSummary(std::size_t entryCount);
// The base name proposed when a part is picked: its name, made safe as a file name, + ".smf".
std::string ProposedStripName(const std::string& entryText);

enum class NameChoice { PartName, BaseName }; // "use part name" / "use base name"

struct StripRequest {
    std::string baseName; // as typed
    ExtractChoice choice = ExtractChoice::None;
    int selectedEntry = -1; // position in the part list, from 0; -1 for none
    int entryCount = 0;     // entries in the part list
    NameChoice naming = NameChoice::PartName;
};

// Writes the parts into outDir (empty: the current folder). Refuses with "No Base Name" or
// "Nothing to Extract" before anything is written.
// A stop asked for through control ends it as cancelled: the file being written is abandoned,
// those written before stay. The model is only read (see ApplyWriteRules).
Outcome WriteStrips(const StripRequest& request, const SmfModel& model, const WriteOptions& options,
                    const std::string& outDir, const ReplaceRules& existing = {},
                    const WriteControl& control = {});

} // namespace quorvel
