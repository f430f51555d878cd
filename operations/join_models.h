// Ani-mate and Part-mate: the one model that the models of a list become, for the joined file
// and for the preview of it alike.
#pragma once

#include <vector>

#include "model/records.h"
#include "operations/read_batch.h"

namespace quorvel {

// Ani-mate (ListSelector::Ani): one part, model 1's part 1, whose frames are frame 1 of part 1
// of each model in list order. Part-mate (ListSelector::Merge): part 1 of each model in list
// order, each with the texture name of model 1's part 1. The header, auto-detail and pixel
// height come from model 1, the part count and frame count from what was joined.
// The models are taken apart rather than copied, so a long list is never held twice; a list
// with no model, or whose first model has no part, gives an empty model.
SmfModel JoinModels(std::vector<SmfModel>&& models, ListSelector list);

} // namespace quorvel
