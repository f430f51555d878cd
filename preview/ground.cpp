#include "preview/ground.h"

#include <algorithm>
#include <cmath>

namespace quorvel {

namespace {

// The round number (1, 2 or 5 times a power of ten) nearest above size.
float NiceStep(float size) {
    const double power = std::pow(10.0, std::floor(std::log10(static_cast<double>(size))));
    for (const double factor : {1.0, 2.0, 5.0})
        if (factor * power >= static_cast<double>(size) * (1 - 1e-6)) // 0.2F is a little above 0.2
            return static_cast<float>(factor * power);
    return static_cast<float>(10.0 * power);
}

void Segment(std::vector<float>& out, Vec3 a, Vec3 b) {
    out.insert(out.end(), {a.x, a.y, a.z, b.x, b.y, b.z});
}

} // namespace

GroundLines MakeGround(const Bounds& bounds) {
    const float radius = bounds.Empty() || !(bounds.Radius() > 0) ? 1.0F : bounds.Radius();
    const Vec3 centre = bounds.Empty() ? Vec3{} : bounds.Centre();
    const float floor = bounds.Empty() ? 0.0F : bounds.min.y;

    GroundLines lines;
    lines.step = NiceStep(radius / 5.0F);
    // Lines on whole steps, so that the grid stays put while the model moves over it.
    constexpr int kHalfLines = 15;
    const float x0 = std::round(centre.x / lines.step) * lines.step;
    const float z0 = std::round(centre.z / lines.step) * lines.step;
    const float reach = static_cast<float>(kHalfLines) * lines.step;
    for (int i = -kHalfLines; i <= kHalfLines; ++i) {
        const float offset = static_cast<float>(i) * lines.step;
        Segment(lines.grid, {x0 + offset, floor, z0 - reach}, {x0 + offset, floor, z0 + reach});
        Segment(lines.grid, {x0 - reach, floor, z0 + offset}, {x0 + reach, floor, z0 + offset});
    }

    const float length = radius;
    Segment(lines.axes, {}, {length, 0, 0});
    Segment(lines.axes, {}, {0, length, 0});
    Segment(lines.axes, {}, {0, 0, length});
    return lines;
}

} // namespace quorvel
