/*
 * Checks where the preview's camera stands for a model's bounding box, and the ground grid laid
 * under it. Fit comes first in each camera test: it sets the target, the distance and the clip
 * planes from the box, and Reset later returns to that view. Between the two, orbiting, panning
 * and zooming may move the eye, but the distance must stay finite and the near plane before the
 * far one. Empty and single-point boxes go through the same calls, since a model may have no
 * extent.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "preview/camera.h"
#include "preview/ground.h"

namespace quorvel {
namespace {

float Dot(Vec3 a, Vec3 b) {
    return a.x * b.x + a.y * b.y + a.z * b.z;
}

Bounds Box(Vec3 min, Vec3 max) {
    Bounds bounds;
    bounds.Add(min);
    bounds.Add(max);
    return bounds;
}

// The box's sphere is inside the view's cone and between the clip planes.
void ExpectShowsWhole(const OrbitCamera& camera, const Bounds& bounds) {
    const Vec3 toCentre = bounds.Centre() - camera.Eye();
    const float distance = Length(toCentre);
    // The field of view is the whole angle in degrees; the sine needs half of it in radians.
    const float halfAngle = OrbitCamera::kFieldOfView * 0.5F * std::numbers::pi_v<float> / 180.0F;
    // A sphere touches the cone when distance times the sine of the half angle equals its radius.
    // The tangent would be right for a flat disc and would let the sphere stick out.
    EXPECT_GE(distance * std::sin(halfAngle), bounds.Radius());
    EXPECT_LT(camera.Near(), distance - bounds.Radius());
    EXPECT_GT(camera.Far(), distance + bounds.Radius());
    // A perspective view needs a near plane in front of the eye.
    EXPECT_GT(camera.Near(), 0.0F);
}

TEST(Camera, FitsTheBoxAndAimsAtItsCentre) {
    // An ordinary box, a small one far from the origin, and one six million units wide but only
    // one deep: the fit must follow the box's size and place.
    for (const Bounds& bounds : {Box({-1, -1, -1}, {1, 1, 1}), Box({100, 0, 5000}, {100.5F, 0.25F, 5001}),
                                 Box({-3e6F, 0, 0}, {3e6F, 1, 1})}) {
        OrbitCamera camera;
        camera.Fit(bounds);
        EXPECT_EQ(camera.Target(), bounds.Centre());
        ExpectShowsWhole(camera, bounds);
    }
}

// Both boxes lack any extent, so a distance taken from the radius alone would put the eye on its
// target and leave no direction to look in.
TEST(Camera, AnEmptyOrFlatModelGetsAUsableView) {
    Bounds point;
    point.Add({2, 2, 2});
    for (const Bounds& bounds : {Bounds{}, point}) {
        OrbitCamera camera;
        camera.Fit(bounds);
        EXPECT_GT(camera.Distance(), 0.0F);
        EXPECT_TRUE(std::isfinite(camera.Eye().x));
        EXPECT_LT(camera.Near(), camera.Far());
    }
}

TEST(Camera, OrbitPanAndZoomMoveTheViewAndResetBringsItBack) {
    const Bounds bounds = Box({0, 0, 0}, {2, 4, 2});
    OrbitCamera camera;
    camera.Fit(bounds);
    const Vec3 home = camera.Eye();

    camera.Orbit(90, 500); // the pitch stops short of the pole
    const Vec3 back = camera.Eye() - camera.Target();
    // The up direction must stand at right angles to the line of sight.
    EXPECT_NEAR(Dot(back, camera.Up()), 0.0F, 1e-4F);
    EXPECT_GT(camera.Up().y, 0.0F);
    // This quotient is the sine of the pitch; above 0.99 the eye is more than about 81 degrees up,
    // so the limit lies close to the pole.
    EXPECT_GT(back.y / Length(back), 0.99F);

    camera.Pan(0.5F, 0);
    EXPECT_NE(camera.Target(), bounds.Centre());
    const float before = camera.Distance();
    camera.Zoom(2);
    EXPECT_LT(camera.Distance(), before);
    camera.Zoom(-1e6F); // never out of sight of the model
    EXPECT_TRUE(std::isfinite(camera.Distance()));
    // However far the view has wandered, the model stays between the clip planes.
    EXPECT_LT(camera.Near(), camera.Far());

    camera.Reset();
    // The comparison is exact, so the view must be set afresh; undoing the moves one by one would
    // leave rounding errors.
    EXPECT_EQ(camera.Eye(), home);
    EXPECT_EQ(camera.Target(), bounds.Centre());
}

TEST(Ground, GridOfRoundStepsUnderTheModel) {
    const GroundLines lines = MakeGround(Box({-2, 1.5F, -2}, {2, 5.5F, 2}));
    EXPECT_EQ(lines.step, 1.0F);
    ASSERT_FALSE(lines.grid.empty());
    // The grid is a flat run of x, y, z, so every third float from index 1 is a height.
    for (std::size_t i = 1; i < lines.grid.size(); i += 3)
        EXPECT_EQ(lines.grid[i], 1.5F) << "not on the level of the lowest point";
    // Eighteen floats are six points, two for each of three lines; index 3 is the x of the second
    // point.
    ASSERT_EQ(lines.axes.size(), 18U);
    EXPECT_GT(lines.axes[3], 0.0F); // x axis along +x
    // The step grows with the model: 4 units across gave 1, and 300 give 50. The empty box still
    // gets a step.
    EXPECT_EQ(MakeGround(Box({0, 0, 0}, {300, 300, 0})).step, 50.0F);
    EXPECT_EQ(MakeGround(Bounds{}).step, 0.2F);
}

} // namespace
} // namespace quorvel
