// Ani-rip: one or all frames of a model, each saved as a single-frame model.
#pragma once

#include <string>
#include <vector>

#include "model/records.h"
#include "model/write_steps.h"
#include "operations/outcome.h"
#include "operations/write_files.h"

namespace quorvel {

// Which entries of a panel's list to extract: what its two options say.
enum class ExtractChoice { None, Selected, All };

// The frame list of a loaded model: entries "1" … "N" from part 1's frame count, empty when
// the model is not animated.
struct FrameList {
    std::vector<std::string> entries;
    std::string summary; // "Total Frames : N"
    bool animated = false;
};
FrameList FillFrameList(const SmfModel& model);

inline constexpr const char* kNotAnimated = "Not an animated model";

// "Total Frames : " + count.
std::string FrameSummary(std::size_t entryCount);
// The base name proposed when a list entry is picked: "Frame" + entry + ".smf".
std::string ProposedRipName(const std::string& entryText);
// The base name proposed for all frames.
inline constexpr const char* kDefaultBaseName = "NewFile";

struct RipRequest {
    std::string baseName; // as typed
    ExtractChoice choice = ExtractChoice::None;
    int selectedEntry = -1; // position in the frame list, from 0; -1 for none
    int entryCount = 0;     // entries in the frame list
};

// Writes the frames into outDir (empty: the current folder). Refuses with "No Base Name",
// "Nothing to Extract" or "Frame Count Mismatch in" + CR LF + the part's name before anything
// is written; every output is written whole or not at all.
// A stop asked for through control ends it as cancelled: the file being written is abandoned,
// those written before stay. The model is only read (see ApplyWriteRules).
Outcome WriteRips(const RipRequest& request, const SmfModel& model, const WriteOptions& options,
                  const std::string& outDir, const ReplaceRules& existing = {},
                  const WriteControl& control = {});

} // namespace quorvel
