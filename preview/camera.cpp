#include "preview/camera.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace quorvel {

namespace {

constexpr float kRadians = std::numbers::pi_v<float> / 180.0F;
constexpr float kMostPitch = 89.0F;
// Each wheel notch comes this much of the way closer.
constexpr float kZoomStep = 0.85F;
// The ground grid reaches out to this many radii of the model's sphere.
constexpr float kSceneRadii = 3.0F;

} // namespace

void OrbitCamera::Fit(const Bounds& bounds) {
    Fit(bounds, 1.0F);
}

void OrbitCamera::Fit(const Bounds& bounds, float aspect) {
    m_radius = bounds.Empty() || !(bounds.Radius() > 0) ? 1.0F : bounds.Radius();
    m_view = View{};
    m_view.target = bounds.Empty() ? Vec3{} : bounds.Centre();
    // The sphere around the box just fills the height of the view, or its width where that is
    // the smaller, with a margin.
    float halfAngle = kFieldOfView * 0.5F * kRadians;
    if (aspect > 0 && aspect < 1)
        halfAngle = std::atan(aspect * std::tan(halfAngle));
    m_view.distance = m_radius / std::sin(halfAngle) * 1.1F;
    m_home = m_view;
}

void OrbitCamera::Aim(float yawDegrees, float pitchDegrees) {
    m_view.yaw = std::fmod(yawDegrees, 360.0F);
    m_view.pitch = std::clamp(pitchDegrees, -kMostPitch, kMostPitch);
    m_home = m_view;
}

void OrbitCamera::Orbit(float yawDegrees, float pitchDegrees) {
    m_view.yaw = std::fmod(m_view.yaw + yawDegrees, 360.0F);
    m_view.pitch = std::clamp(m_view.pitch + pitchDegrees, -kMostPitch, kMostPitch);
}

void OrbitCamera::Pan(float right, float up) {
    // The height of the view at the target's distance.
    const float height = 2.0F * m_view.distance * std::tan(kFieldOfView * 0.5F * kRadians);
    const Vec3 side = Cross(Up(), Back());
    m_view.target = m_view.target + side * (right * height) + Up() * (up * height);
}

void OrbitCamera::Zoom(float steps) {
    // Never into the target, nor so far out that the model is lost.
    m_view.distance =
        std::clamp(m_view.distance * std::pow(kZoomStep, steps), m_radius * 0.01F, m_radius * 1000.0F);
}

Vec3 OrbitCamera::Back() const {
    const float yaw = m_view.yaw * kRadians;
    const float pitch = m_view.pitch * kRadians;
    return {std::cos(pitch) * std::sin(yaw), std::sin(pitch), std::cos(pitch) * std::cos(yaw)};
}

Vec3 OrbitCamera::Eye() const {
    return m_view.target + Back() * m_view.distance;
}

Vec3 OrbitCamera::Up() const {
    const float yaw = m_view.yaw * kRadians;
    const float pitch = m_view.pitch * kRadians;
    return {-std::sin(pitch) * std::sin(yaw), std::cos(pitch), -std::sin(pitch) * std::cos(yaw)};
}

float OrbitCamera::Near() const {
    // The scene is the model's sphere and the ground grid around it. In front of the scene,
    // as far out as it allows, so that depth keeps its precision; close to the eye inside it.
    const float toCentre = Length(Eye() - m_home.target);
    return std::max(toCentre - kSceneRadii * m_radius, (toCentre + kSceneRadii * m_radius) * 0.002F);
}

float OrbitCamera::Far() const {
    return Length(Eye() - m_home.target) + kSceneRadii * m_radius;
}

} // namespace quorvel
