#pragma once
// A point or direction in the game world: positions, velocities, scales and Euler angles all travel as
// Vector3. Axes: +X right, +Y up, +Z forward (left-handed), so cross(right, up) == forward.

#include <algorithm>
#include <cmath>

namespace salvo {

struct Vector3 {
    float x = 0.f;
    float y = 0.f;
    float z = 0.f;

    // Shorter than this, a vector has no meaningful direction: normalizing it would only amplify noise.
    static constexpr float NormalizeEpsilon = 1e-5f;

    static constexpr Vector3 zero() { return {0.f, 0.f, 0.f}; }
    static constexpr Vector3 one() { return {1.f, 1.f, 1.f}; }
    static constexpr Vector3 up() { return {0.f, 1.f, 0.f}; }
    static constexpr Vector3 down() { return {0.f, -1.f, 0.f}; }
    static constexpr Vector3 right() { return {1.f, 0.f, 0.f}; }
    static constexpr Vector3 left() { return {-1.f, 0.f, 0.f}; }
    static constexpr Vector3 forward() { return {0.f, 0.f, 1.f}; }
    static constexpr Vector3 back() { return {0.f, 0.f, -1.f}; }

    constexpr Vector3& operator+=(Vector3 o) {
        x += o.x;
        y += o.y;
        z += o.z;
        return *this;
    }
    constexpr Vector3& operator-=(Vector3 o) {
        x -= o.x;
        y -= o.y;
        z -= o.z;
        return *this;
    }
    constexpr Vector3& operator*=(float s) {
        x *= s;
        y *= s;
        z *= s;
        return *this;
    }
    constexpr Vector3& operator/=(float s) {
        x /= s;
        y /= s;
        z /= s;
        return *this;
    }

    // Exact comparison: "did this value change" must not depend on a tolerance. Use approxEqual for
    // results of arithmetic.
    friend constexpr bool operator==(Vector3, Vector3) = default;

    friend constexpr Vector3 operator+(Vector3 a, Vector3 b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
    friend constexpr Vector3 operator-(Vector3 a, Vector3 b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
    friend constexpr Vector3 operator-(Vector3 v) { return {-v.x, -v.y, -v.z}; }
    friend constexpr Vector3 operator*(Vector3 v, float s) { return {v.x * s, v.y * s, v.z * s}; }
    friend constexpr Vector3 operator*(float s, Vector3 v) { return {v.x * s, v.y * s, v.z * s}; }
    friend constexpr Vector3 operator/(Vector3 v, float s) { return {v.x / s, v.y / s, v.z / s}; }

    constexpr float sqrMagnitude() const { return x * x + y * y + z * z; }
    float magnitude() const { return std::sqrt(sqrMagnitude()); }
    // Unit vector in the same direction; vectors shorter than NormalizeEpsilon give the zero vector.
    Vector3 normalized() const {
        const float length = magnitude();
        if (!(length > NormalizeEpsilon)) {
            return zero();
        }
        return *this / length;
    }

    static constexpr float dot(Vector3 a, Vector3 b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
    static constexpr Vector3 cross(Vector3 a, Vector3 b) {
        return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
    }
    // Component-wise product, as scales combine.
    static constexpr Vector3 scale(Vector3 a, Vector3 b) { return {a.x * b.x, a.y * b.y, a.z * b.z}; }
    static float distance(Vector3 a, Vector3 b) { return (a - b).magnitude(); }
    // t is clamped to [0, 1], so a blend never overshoots its ends.
    static constexpr Vector3 lerp(Vector3 a, Vector3 b, float t) {
        t = std::clamp(t, 0.f, 1.f);
        return lerpUnclamped(a, b, t);
    }
    static constexpr Vector3 lerpUnclamped(Vector3 a, Vector3 b, float t) {
        return {a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t, a.z + (b.z - a.z) * t};
    }
    // Steps from current toward target by at most maxDelta and lands exactly on target when close enough,
    // so per-frame movement reaches its goal instead of hovering just short of it. A negative maxDelta
    // moves away from the target.
    static Vector3 moveTowards(Vector3 current, Vector3 target, float maxDelta) {
        const Vector3 toTarget = target - current;
        const float length = toTarget.magnitude();
        if (length <= maxDelta || length == 0.f) {
            return target;
        }
        return current + toTarget / length * maxDelta;
    }
    static bool approxEqual(Vector3 a, Vector3 b, float tolerance = 1e-5f) {
        return (a - b).sqrMagnitude() <= tolerance * tolerance;
    }
};

}  // namespace salvo
