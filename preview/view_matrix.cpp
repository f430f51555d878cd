/*
 * Builds the matrix that takes model space to OpenGL clip space, and a light direction that turns
 * with the camera. ViewProjection makes a perspective matrix and a look-at matrix from the
 * camera's eye, target, up and clip planes, then joins them with Times. Nothing is kept between
 * calls.
 */
#include "preview/view_matrix.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace quorvel {

namespace {

// a times b, both column after column.
Mat4 Times(const Mat4& a, const Mat4& b) {
    Mat4 product{};
    for (int column = 0; column < 4; ++column)
        for (int row = 0; row < 4; ++row) {
            float sum = 0;
            for (int k = 0; k < 4; ++k)
                sum += a[static_cast<std::size_t>(k * 4 + row)] * b[static_cast<std::size_t>(column * 4 + k)];
            product[static_cast<std::size_t>(column * 4 + row)] = sum;
        }
    return product;
}

// A zero vector comes back unchanged, so that no division by zero spreads NaN through the view
// matrix.
Vec3 Unit(Vec3 v) {
    const float length = Length(v);
    return length > 0 ? v * (1.0F / length) : v;
}

float Dot(Vec3 a, Vec3 b) {
    return a.x * b.x + a.y * b.y + a.z * b.z;
}

} // namespace

Mat4 ViewProjection(const OrbitCamera& camera, int width, int height) {
    const float aspect = height > 0 ? static_cast<float>(width) / static_cast<float>(height) : 1.0F;
    const float nearPlane = camera.Near();
    const float farPlane = camera.Far();
    // The cotangent of half the vertical field of view: 90 degrees would give f = 1.
    const float f = 1.0F / std::tan(OrbitCamera::kFieldOfView * 0.5F * std::numbers::pi_v<float> / 180.0F);
    // Negative while far exceeds near, so a point at the near plane gets depth -1 and one at the
    // far plane +1.
    const float depth = nearPlane - farPlane;
    const Mat4 projection{f / aspect, 0, 0, 0, 0, f, 0, 0, 0, 0, (farPlane + nearPlane) / depth, -1,
                          0, 0, 2.0F * farPlane * nearPlane / depth, 0};

    // Looking from the eye at the target, with the camera's up.
    const Vec3 eye = camera.Eye();
    const Vec3 forward = Unit(camera.Target() - eye);
    const Vec3 side = Unit(Cross(forward, camera.Up()));
    const Vec3 up = Cross(side, forward);
    // The view looks down -z, hence the negated forward; the last column moves the eye to the
    // origin.
    const Mat4 view{side.x, up.x, -forward.x, 0, side.y, up.y, -forward.y, 0, side.z, up.z, -forward.z, 0,
                    -Dot(side, eye), -Dot(up, eye), Dot(forward, eye), 1};
    return Times(projection, view);
}

Vec3 TowardsLight(const OrbitCamera& camera) {
    const Vec3 back = camera.Eye() - camera.Target();
    const Vec3 side = Cross(camera.Up(), back);
    const Vec3 light = back * (1.0F / std::max(Length(back), 1e-30F)) + camera.Up() * 0.5F -
                       side * (0.3F / std::max(Length(side), 1e-30F));
    return light * (1.0F / Length(light));
}

} // namespace quorvel
