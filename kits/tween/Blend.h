#pragma once
// The values a tween writes between its start and end: blends that give exactly the start at 0 and exactly
// the end at 1 (so a finished move stands precisely on its target), and snapping to whole units.

#include <cmath>

#include "engine/math/Vector3.h"

namespace salvo {

// a * (1 - t) + b * t rather than a + (b - a) * t: the second form can miss b by a rounding error at t = 1.
inline float blend(float a, float b, float t) {
    return a * (1.f - t) + b * t;
}

inline Vector3 blend(Vector3 a, Vector3 b, float t) {
    return {blend(a.x, b.x, t), blend(a.y, b.y, t), blend(a.z, b.z, t)};
}

// Each component rounded to the nearest whole number, halves away from zero.
inline Vector3 snapped(Vector3 v) {
    return {std::round(v.x), std::round(v.y), std::round(v.z)};
}

}  // namespace salvo
