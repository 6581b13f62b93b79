#pragma once
// A rotation of a scene object, a weapon or a camera. Scene files carry rotations as Euler angles in
// degrees; everything else works on quaternions so rotations compose without gimbal trouble.
//
// Conventions (left-handed: +X right, +Y up, +Z forward), looking along each positive axis toward the origin
// a positive angle turns clockwise:
//   +90 about +Y (yaw right):   +Z -> +X, +X -> -Z
//   +90 about +X (pitch down):  +Z -> -Y, +Y -> +Z
//   +90 about +Z (roll left):   +X -> +Y, +Y -> -X
// Euler angles (x, y, z) are in degrees and applied Z first, then X, then Y: euler(v) == qy * qx * qz.
// Composition: (a * b) * v == a * (b * v), so b is applied first.

#include "engine/math/Vector3.h"

namespace salvo {

struct Quaternion {
    float x = 0.f;
    float y = 0.f;
    float z = 0.f;
    float w = 1.f;

    static constexpr Quaternion identity() { return {0.f, 0.f, 0.f, 1.f}; }

    // Rotation by the angle (degrees) about the axis; the axis need not be unit length. A zero axis gives
    // the identity.
    static Quaternion angleAxis(float degrees, Vector3 axis);
    // Rotation from Euler angles in degrees (see the convention above).
    static Quaternion fromEuler(Vector3 degrees);
    static Quaternion fromEuler(float xDegrees, float yDegrees, float zDegrees) {
        return fromEuler(Vector3{xDegrees, yDegrees, zDegrees});
    }
    // Same as fromEuler; the short name reads better where scene data is turned into rotations.
    static Quaternion euler(Vector3 degrees) { return fromEuler(degrees); }
    // Rotation whose forward (+Z) points along `forward` and whose up is as close to `up` as possible.
    // A zero forward gives the identity; an up parallel to forward falls back to the smallest turn from
    // +Z to forward.
    static Quaternion lookRotation(Vector3 forward, Vector3 up = Vector3::up());
    // Smallest rotation turning direction `from` onto direction `to`; zero vectors give the identity.
    static Quaternion fromToRotation(Vector3 from, Vector3 to);
    // Angle in degrees (0..180) of the rotation that turns a into b.
    static float angle(Quaternion a, Quaternion b);
    // Spherical interpolation along the shorter arc; t is clamped to [0, 1].
    static Quaternion slerp(Quaternion a, Quaternion b, float t);
    // Turns from toward to by at most maxDegrees, landing exactly on `to` when close enough.
    static Quaternion rotateTowards(Quaternion from, Quaternion to, float maxDegrees);
    static constexpr float dot(Quaternion a, Quaternion b) {
        return a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w;
    }

    // Euler angles in degrees, each in [0, 360), such that fromEuler(q.eulerAngles()) rotates like q.
    // At pitch +-90 (gimbal lock) the roll is reported as 0 and the whole turn as yaw.
    Vector3 eulerAngles() const;
    constexpr Quaternion conjugate() const { return {-x, -y, -z, w}; }
    // Inverse of any non-zero quaternion (for unit ones it equals the conjugate); zero gives the identity.
    Quaternion inverse() const;
    // Unit-length copy; a zero quaternion gives the identity.
    Quaternion normalized() const;

    // Exact comparison; q and -q are the same rotation but compare unequal. Use angle() or
    // sameRotation() to compare rotations.
    friend constexpr bool operator==(Quaternion, Quaternion) = default;

    friend constexpr Quaternion operator*(Quaternion a, Quaternion b) {
        return {a.w * b.x + a.x * b.w + a.y * b.z - a.z * b.y, a.w * b.y - a.x * b.z + a.y * b.w + a.z * b.x,
                a.w * b.z + a.x * b.y - a.y * b.x + a.z * b.w, a.w * b.w - a.x * b.x - a.y * b.y - a.z * b.z};
    }
    // Rotates v by q (q is taken to be unit length).
    friend constexpr Vector3 operator*(Quaternion q, Vector3 v) {
        // v' = v + 2w (u x v) + 2 u x (u x v), with u the vector part: q v q* without building a matrix.
        const Vector3 u{q.x, q.y, q.z};
        const Vector3 t = 2.f * Vector3::cross(u, v);
        return v + q.w * t + Vector3::cross(u, t);
    }

    // True when both turn every vector the same way, within the given angle in degrees.
    static bool sameRotation(Quaternion a, Quaternion b, float toleranceDegrees = 1e-2f) {
        return angle(a, b) <= toleranceDegrees;
    }
};

}  // namespace salvo
