// The preview's camera: it looks at a target from a distance, turned about the target by a
// yaw and a pitch, with a perspective fitted to a model's bounds.
#pragma once

#include "preview/geometry.h"

namespace quorvel {

class OrbitCamera {
public:
    // The vertical field of view, in degrees.
    static constexpr float kFieldOfView = 40.0F;

    // Aims at the centre of the bounds from where the whole box shows, a little from above
    // and from the front; this becomes the view that Reset goes back to. Empty bounds give a
    // unit box at the origin.
    void Fit(const Bounds& bounds);
    // The same for a view width / height wide: a view narrower than it is high comes back far
    // enough for the sphere to fit its width too.
    void Fit(const Bounds& bounds, float aspect);
    void Reset() { m_view = m_home; }
    // Looks from these angles, in degrees, at the same distance; this becomes the home view.
    void Aim(float yawDegrees, float pitchDegrees);

    // Turns about the target, in degrees; the pitch stops short of straight up and down.
    void Orbit(float yawDegrees, float pitchDegrees);
    // Moves the target across the view by fractions of the view's height at the target.
    void Pan(float right, float up);
    // Comes closer by steps (a wheel notch is one); negative steps go away.
    void Zoom(float steps);

    Vec3 Target() const { return m_view.target; }
    Vec3 Eye() const;
    // The view's up direction, square to the direction of view.
    Vec3 Up() const;
    float Distance() const { return m_view.distance; }
    // Clip planes that hold the fitted model's sphere wherever the camera is.
    float Near() const;
    float Far() const;

private:
    struct View {
        Vec3 target;
        float distance = 3;
        float yaw = 30;   // degrees about the vertical axis, from the front (+z) towards +x
        float pitch = 20; // degrees above the horizontal
    };
    // The viewing direction from the target to the eye.
    Vec3 Back() const;

    View m_view;
    View m_home;
    float m_radius = 1;
};

} // namespace quorvel
