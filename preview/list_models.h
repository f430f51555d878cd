// The models that the Ani-mate and Part-mate lists become when saved, for the preview.
#pragma once

#include <optional>
#include <stop_token>
#include <string>
#include <vector>

#include "model/records.h"
#include "operations/read_batch.h"

namespace quorvel {

struct ListModel {
    std::optional<SmfModel> model; // the joined model when every file was read
    std::string fault;             // else the batch reader's fault: its text and the file's path
};

// Reads the list as its Save does, with the same checks, and joins what was read as the Save
// joins it (JoinModels). A stop asked for ends the read with no model and no fault.
ListModel ReadListModel(const std::vector<std::string>& paths, ListSelector list, std::stop_token stop = {});

} // namespace quorvel
