// Ani-mate and Part-mate: the models of a list joined into one new file.
#pragma once

#include <string>
#include <vector>

#include "model/records.h"
#include "model/write_steps.h"
#include "operations/outcome.h"
#include "operations/write_files.h"

namespace quorvel {

// Writes the model JoinModels makes of the list: for WriteAni one part whose frames are frame 1
// of part 1 of each model, for WriteMerge part 1 of each model with model 1's texture name.
// "No Base Name", "No files in list box" and "Too many files in list box" refuse before
// anything is written, and the models are then left as they were; otherwise they are taken
// apart for the joined model.
Outcome WriteAni(const std::string& baseName, std::vector<SmfModel>&& models, const WriteOptions& options,
                 const std::string& outDir, const ReplaceRules& existing = {},
                 const WriteControl& control = {});

Outcome WriteMerge(const std::string& baseName, std::vector<SmfModel>&& models, const WriteOptions& options,
                   const std::string& outDir, const ReplaceRules& existing = {},
                   const WriteControl& control = {});

} // namespace quorvel
