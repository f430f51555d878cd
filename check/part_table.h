// The parts of a model as a table: what quorvel-cli info -v and --json tell of each part, and
// what the window's Model Details shows.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "model/records.h"

namespace quorvel {

struct PartRow {
    const SmfPart* part = nullptr; // what the part holds as read: name, material, texture; the
                                   // table lives no longer than its model
    std::size_t vertices = 0;      // per frame
    std::size_t faces = 0;
    std::size_t frames = 0;
    bool hasBounds = false; // false when the part has no vertex the faces may use
    float min[3] = {};      // the box around every frame's vertices
    float max[3] = {};
    std::size_t skippedFaces = 0; // faces with an index outside the part's vertices
};

// One row for each part, in order.
std::vector<PartRow> PartTable(const SmfModel& model);

// The table as text, one line a part under a heading, columns aligned:
//   #  name  vertices  faces  frames  texture  bounding box
std::string PartTableText(const std::vector<PartRow>& rows);

// A box as the table writes it: "-1,0,-1 .. 1,2,1", or "-" for none.
std::string BoundsText(const PartRow& row);

} // namespace quorvel
