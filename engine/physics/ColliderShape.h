#pragma once
// The size and place of a collider's shape once its object's scale is applied: what the physics system
// builds a Bullet shape from, and compares frame to frame to see that a collider changed.

#include "engine/math/Vector3.h"

namespace salvo {

enum class ShapeKind { None, Box, Sphere, Capsule, Mesh };

// Dimensions below this are raised to it, so that a collider squashed flat still has a volume.
inline constexpr float MinShapeExtent = 1e-3f;

struct ColliderShape {
    ShapeKind kind = ShapeKind::None;
    Vector3 halfExtents;  // box
    float radius = 0.f;   // sphere, capsule
    float height = 0.f;   // capsule, end to end including both caps
    int axis = 1;         // capsule: 0 = X, 1 = Y, 2 = Z
    Vector3 center;       // offset from the object's origin, in its own axes, scaled
    Vector3 scale;        // mesh: the vertices are scaled by it
    bool trigger = false;

    friend bool operator==(const ColliderShape&, const ColliderShape&) = default;
};

}  // namespace salvo
