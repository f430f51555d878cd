// Points and boxes in model space.
#pragma once

#include <cmath>
#include <limits>

namespace quorvel {

struct Vec3 {
    float x = 0, y = 0, z = 0;

    friend Vec3 operator+(Vec3 a, Vec3 b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
    friend Vec3 operator-(Vec3 a, Vec3 b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
    friend Vec3 operator*(Vec3 a, float s) { return {a.x * s, a.y * s, a.z * s}; }
    friend bool operator==(Vec3 a, Vec3 b) = default;
};

inline Vec3 Cross(Vec3 a, Vec3 b) {
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}

inline float Length(Vec3 a) {
    return std::sqrt(a.x * a.x + a.y * a.y + a.z * a.z);
}

// The box around every point added; empty until the first finite point.
struct Bounds {
    Vec3 min{std::numeric_limits<float>::max(), std::numeric_limits<float>::max(),
             std::numeric_limits<float>::max()};
    Vec3 max{std::numeric_limits<float>::lowest(), std::numeric_limits<float>::lowest(),
             std::numeric_limits<float>::lowest()};

    bool Empty() const { return min.x > max.x; }

    // A point with an infinite or undefined coordinate would make the box useless for the
    // camera; it is left out.
    void Add(Vec3 p) {
        if (!std::isfinite(p.x) || !std::isfinite(p.y) || !std::isfinite(p.z))
            return;
        min = {std::fmin(min.x, p.x), std::fmin(min.y, p.y), std::fmin(min.z, p.z)};
        max = {std::fmax(max.x, p.x), std::fmax(max.y, p.y), std::fmax(max.z, p.z)};
    }

    Vec3 Centre() const { return (min + max) * 0.5F; }
    // Half the diagonal: the radius of a sphere around the box. In double, as the difference of
    // two large singles may pass the largest single.
    float Radius() const {
        if (Empty())
            return 0.0F;
        const auto span = [](float low, float high) {
            return static_cast<double>(high) - static_cast<double>(low);
        };
        const double dx = span(min.x, max.x);
        const double dy = span(min.y, max.y);
        const double dz = span(min.z, max.z);
        return static_cast<float>(std::fmin(std::sqrt(dx * dx + dy * dy + dz * dz) * 0.5,
                                            static_cast<double>(std::numeric_limits<float>::max())));
    }
};

} // namespace quorvel
