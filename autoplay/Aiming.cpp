/*
 * Turns view errors into look drags, and sightings of a target into a velocity to lead it by. A
 * caller gets the wanted angles from anglesOf and passes them to lookToward, which measures the
 * error through angleError and wrapDegrees. Only MotionEstimate keeps state between calls.
 */
#include "autoplay/Aiming.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace salvo {

namespace {

constexpr float Degrees = 180.f / std::numbers::pi_v<float>;

}  // namespace

float wrapDegrees(float degrees) {
    // fmod keeps the sign and leaves less than a full turn, so one correction is enough: 270
    // becomes -90, and -180 becomes 180.
    float wrapped = std::fmod(degrees, 360.f);
    if (wrapped > 180.f) {
        wrapped -= 360.f;
    } else if (wrapped <= -180.f) {
        wrapped += 360.f;
    }
    return wrapped;
}

ViewAngles anglesOf(Vector3 direction) {
    const float across = std::hypot(direction.x, direction.z);
    if (across < 1e-6f && std::abs(direction.y) < 1e-6f) {
        return {};
    }
    return {std::atan2(direction.x, direction.z) * Degrees, std::atan2(direction.y, across) * Degrees};
}

ViewAngles angleError(ViewAngles current, ViewAngles wanted) {
    return {wrapDegrees(wanted.yaw - current.yaw), wanted.pitch - current.pitch};
}

LookAxes lookToward(ViewAngles current, ViewAngles wanted, float sensitivity, float maxTurn) {
    if (!(sensitivity > 0.f) || !(maxTurn > 0.f)) {
        return {};
    }
    const ViewAngles error = angleError(current, wanted);
    // The limit is in drag units: with sensitivity 0.5 and maxTurn 9 it is 18, so an error of 30
    // degrees wants 60 and gets 18.
    const float limit = maxTurn / sensitivity;
    return {std::clamp(error.yaw / sensitivity, -limit, limit),
            std::clamp(error.pitch / sensitivity, -limit, limit)};
}

Vector3 leadPoint(Vector3 target, Vector3 velocity, float leadSeconds) {
    return target + velocity * leadSeconds;
}

void MotionEstimate::observe(Vector3 position, double time) {
    const double dt = time - lastTime_;
    if (seen_ && dt > 0.0) {
        const Vector3 measured = (position - last_) / static_cast<float>(dt);
        if (measured.magnitude() > MaxSpeed) {
            velocity_ = Vector3::zero();
        } else {
            // From rest, two frames measured at 4 m/s give 2, then 3.
            velocity_ = velocity_ * (1.f - Smoothing) + measured * Smoothing;
        }
    }
    seen_ = true;
    last_ = position;
    lastTime_ = time;
}

}  // namespace salvo
