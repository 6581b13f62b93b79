/*
 * Moves a number or a point toward a target one time step at a time, by a capped step or a damped
 * spring. The spring versions turn smoothTime into a decay rate, pull toward a goal within the
 * speed cap, then test the result against the real target. Only the caller's velocity carries over
 * between calls.
 */
#include "engine/math/Smoothing.h"

#include <algorithm>
#include <cmath>

namespace salvo {

namespace {

// The spring's decay over one step, e^(-omega dt), by the rational approximation that keeps it cheap and
// stable at every step size.
float decay(float x) {
    return 1.f / (1.f + x + 0.48f * x * x + 0.235f * x * x * x);
}

}  // namespace

float moveTowards(float current, float target, float maxDelta) {
    if (std::abs(target - current) <= maxDelta) {
        return target;
    }
    return current + (target > current ? maxDelta : -maxDelta);
}

float smoothDamp(float current, float target, float& velocity, float smoothTime, float maxSpeed,
                 float deltaTime) {
    // Negated so that a NaN step also returns here, before it can reach velocity.
    if (!(deltaTime > 0.f)) {
        return current;
    }
    smoothTime = std::max(SmoothDamp::MinSmoothTime, smoothTime);
    const float omega = 2.f / smoothTime;
    const float e = decay(omega * deltaTime);
    const float maxChange = maxSpeed * smoothTime;
    // With current 0, target 10, smoothTime 0.5 and maxSpeed 4, change is clamped from -10 to -2,
    // so goal becomes 2.
    const float change = std::clamp(current - target, -maxChange, maxChange);
    const float goal = current - change;
    const float temp = (velocity + omega * change) * deltaTime;
    velocity = (velocity - omega * temp) * e;
    float output = goal + (change + temp) * e;
    // Never past the real target: land on it and stop.
    if ((target - current > 0.f) == (output > target)) {
        output = target;
        velocity = (output - target) / deltaTime;
    }
    return output;
}

Vector3 smoothDamp(Vector3 current, Vector3 target, Vector3& velocity, float smoothTime, float maxSpeed,
                   float deltaTime) {
    if (!(deltaTime > 0.f)) {
        return current;
    }
    smoothTime = std::max(SmoothDamp::MinSmoothTime, smoothTime);
    const float omega = 2.f / smoothTime;
    const float e = decay(omega * deltaTime);
    Vector3 change = current - target;
    const float maxChange = maxSpeed * smoothTime;
    const float length = change.magnitude();
    // Shortening the whole vector keeps its direction, where clamping each axis could bend the
    // path.
    if (length > maxChange) {
        change = change / length * maxChange;
    }
    const Vector3 goal = current - change;
    const Vector3 temp = (velocity + omega * change) * deltaTime;
    velocity = (velocity - omega * temp) * e;
    Vector3 output = goal + (change + temp) * e;
    // A positive dot product means output lies beyond the plane through target at right angles to
    // the approach.
    if (Vector3::dot(target - current, output - target) > 0.f) {
        output = target;
        velocity = (output - target) / deltaTime;
    }
    return output;
}

}  // namespace salvo
