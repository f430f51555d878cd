// The ground grid under a model and the axes at the origin, as line segments.
#pragma once

#include <vector>

#include "preview/geometry.h"

namespace quorvel {

struct GroundLines {
    float step = 1;          // the distance between grid lines: 1, 2 or 5 times a power of ten
    std::vector<float> grid; // x, y, z of both ends of each line, on the plane under the model
    std::vector<float> axes; // x, y, z of both ends of the x, y and z axes, in that order
};

// A grid of about ten squares across the model's box, on the level of its lowest point,
// and axes from the origin as long as the model is wide. Empty bounds give a unit grid.
GroundLines MakeGround(const Bounds& bounds);

} // namespace quorvel
