#pragma once
// Frame-by-frame smoothing of scalars and points: blends, capped steps and the critically damped spring
// that cameras and view bob follow with. Every operation is a pure function of its arguments (the spring's
// velocity is the one value carried from call to call), so a fixed frame step gives the same path bit for
// bit.

#include <limits>

#include "engine/math/Vector3.h"

namespace salvo {

// a + (b - a) * t with t clamped to [0, 1]: a blend never overshoots its ends.
constexpr float lerp(float a, float b, float t) {
    t = t < 0.f ? 0.f : (t > 1.f ? 1.f : t);
    return a + (b - a) * t;
}

// Steps from current toward target by at most maxDelta (a negative maxDelta moves away) and lands exactly
// on the target when it is within reach.
float moveTowards(float current, float target, float maxDelta);

// Moves current toward target like a critically damped spring that takes about smoothTime seconds to get
// there, without overshooting it. `velocity` is the spring's speed (units per second) carried between
// calls: start it at 0 and keep it with the value it smooths. smoothTime is held at 0.0001 s or more (0
// is "as good as at once"); the speed is capped at maxSpeed (infinity: uncapped). A deltaTime of 0 or less
// leaves current and velocity unchanged.
struct SmoothDamp {
    static constexpr float MinSmoothTime = 0.0001f;
    static constexpr float Unlimited = std::numeric_limits<float>::infinity();
};
float smoothDamp(float current, float target, float& velocity, float smoothTime, float maxSpeed,
                 float deltaTime);
// The same spring on each axis together; the speed cap applies to the length of the change.
Vector3 smoothDamp(Vector3 current, Vector3 target, Vector3& velocity, float smoothTime, float maxSpeed,
                   float deltaTime);

}  // namespace salvo
