#pragma once
// The arithmetic behind the scene hierarchy: turning a child's local position, rotation and scale into
// world values through its parent, and back. Scene transforms walk their parent chain with these.
//
// Scale is carried as a per-axis vector and combined component-wise, like common engines do. That is exact
// for uniform scale, and for non-uniform scale without rotation between parent and child; a rotated child
// under a non-uniformly scaled parent would really be sheared, which this model approximates by ignoring
// the shear.

#include "engine/math/Quaternion.h"
#include "engine/math/Vector3.h"

namespace salvo {

struct TransformValues {
    Vector3 position = Vector3::zero();
    Quaternion rotation = Quaternion::identity();
    Vector3 scale = Vector3::one();

    friend constexpr bool operator==(const TransformValues&, const TransformValues&) = default;
};

// Component-wise a / b where a zero component of b gives 0: a parent squashed flat along an axis has no
// meaningful inverse along it, and 0 keeps the numbers finite.
constexpr Vector3 divideScale(Vector3 a, Vector3 b) {
    return {b.x == 0.f ? 0.f : a.x / b.x, b.y == 0.f ? 0.f : a.y / b.y, b.z == 0.f ? 0.f : a.z / b.z};
}

// Rotations are taken to be unit length throughout.

// A point given in the frame's local space, in world space: position + rotation * (scale * point).
constexpr Vector3 pointToWorld(const TransformValues& frame, Vector3 localPoint) {
    return frame.position + frame.rotation * Vector3::scale(frame.scale, localPoint);
}

constexpr Vector3 pointToLocal(const TransformValues& frame, Vector3 worldPoint) {
    return divideScale(frame.rotation.conjugate() * (worldPoint - frame.position), frame.scale);
}

// Directions turn with the rotation only; scale does not stretch them.
constexpr Vector3 directionToWorld(const TransformValues& frame, Vector3 localDirection) {
    return frame.rotation * localDirection;
}

constexpr Vector3 directionToLocal(const TransformValues& frame, Vector3 worldDirection) {
    return frame.rotation.conjugate() * worldDirection;
}

// World values of a child placed at `local` under a parent whose world values are `parentWorld`.
constexpr TransformValues localToWorld(const TransformValues& parentWorld, const TransformValues& local) {
    return {pointToWorld(parentWorld, local.position), parentWorld.rotation * local.rotation,
            Vector3::scale(parentWorld.scale, local.scale)};
}

// Local values that place a child at `world` under the parent: the inverse of localToWorld.
constexpr TransformValues worldToLocal(const TransformValues& parentWorld, const TransformValues& world) {
    return {pointToLocal(parentWorld, world.position), parentWorld.rotation.conjugate() * world.rotation,
            divideScale(world.scale, parentWorld.scale)};
}

// The axes of something rotated by q.
constexpr Vector3 forwardOf(Quaternion q) {
    return q * Vector3::forward();
}
constexpr Vector3 rightOf(Quaternion q) {
    return q * Vector3::right();
}
constexpr Vector3 upOf(Quaternion q) {
    return q * Vector3::up();
}

}  // namespace salvo
