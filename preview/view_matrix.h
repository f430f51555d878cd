// The transform and the light of the 3D view, worked out once for the window and the
// offscreen renderer alike.
#pragma once

#include <array>

#include "preview/camera.h"

namespace quorvel {

// A 4x4 matrix, column after column, as OpenGL takes it.
using Mat4 = std::array<float, 16>;

// The camera's perspective times its view, for a picture of width by height pixels.
Mat4 ViewProjection(const OrbitCamera& camera, int width, int height);

// The unit direction towards the light: a little above and to the left of the eye, which
// shows a model's shape best.
Vec3 TowardsLight(const OrbitCamera& camera);

} // namespace quorvel
