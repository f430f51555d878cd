// What a panel asks the Preview window to show.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "model/records.h"

namespace quorvel {

// What the current mode has to show.
struct PreviewRequest {
    enum class Source { Nothing, Model, AniList, MergeList };
    Source source = Source::Nothing;
    std::shared_ptr<const SmfModel> model; // Model: the loaded one
    std::string modelPath;                 // Model: its file, beside which textures lie
    std::vector<std::string> paths;        // the lists: full paths in list order
    std::string title;                     // what the status line names
    int frame = 0;                         // from 0
    int focus = -1;                        // the part in focus, or -1
    bool highlightFocus = false;           // the others dimmed (false) or shown as usual (true)
    std::string emptyText;                 // for Nothing
};

} // namespace quorvel
