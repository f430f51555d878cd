// Ani-mate and Part-mate: the models of a list joined into one new file.
#pragma once

#include <string>
#include <vector>

#include "model/records.h"
#include "model/write_steps.h"
#include "operations/outcome.h"
#include "operations/write_files.h"

namespace quorvel {

// One part whose frames are frame 1 of part 1 of each model, in order; the rest from model 1.
Outcome WriteAni(const std::string& baseName, const std::vector<SmfModel>& models,
                 const WriteOptions& options, const std::string& outDir,
                 const ReplaceRules& existing = {}, const WriteControl& control = {});

// One part per model, part 1 of each, all with the texture name of model 1's part 1.
Outcome WriteMerge(const std::string& baseName, const std::vector<SmfModel>& models,
                   const WriteOptions& options, const std::string& outDir,
                   const ReplaceRules& existing = {}, const WriteControl& control = {});

} // namespace quorvel
