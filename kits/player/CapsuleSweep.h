#pragma once
// Moves an upright capsule through the physics world as a kinematic character: stops at what it meets and
// slides along it, steps up onto what is low enough, keeps to the ground. The capsule is swept as a stack
// of spheres of its radius (no more than a radius apart, so nothing thinner than the capsule slips between
// them) through the physics layer's sphere casts. Trigger volumes are walked through: they are there to
// notice who enters them.

#include <optional>

#include "engine/math/Vector3.h"
#include "engine/physics/LayerMask.h"
#include "engine/physics/RaycastHit.h"

namespace salvo {

class GameObject;
class PhysicsSystem;

struct CapsuleShape {
    float radius = 0.4f;  // metres
    float height = 1.8f;  // feet to head, caps included
};

class CapsuleSweep {
  public:
    // Kept between the capsule and what it stops at, metres: a sweep never starts touching a wall.
    static constexpr float Skin = 0.02f;

    CapsuleSweep(PhysicsSystem& physics, LayerMask mask) : physics_(&physics), mask_(mask) {}

    // The first thing the capsule standing on `feet` meets moving `distance` along the unit `direction`,
    // leaving out its lowest `liftFrom` metres (the part that steps over low things). A wall it already
    // touches is met at distance 0 or less, never missed.
    std::optional<RaycastHit> cast(Vector3 feet, CapsuleShape shape, Vector3 direction, float distance,
                                   float liftFrom) const;
    // Moves the feet horizontally by `move`, sliding along what it meets (three tries); returns the new
    // feet position. `blocked` tells whether anything was met.
    Vector3 slide(Vector3 feet, CapsuleShape shape, Vector3 move, float stepHeight, bool& blocked) const;
    // The ground under the feet within `below` metres down from `above` metres up: the hit of the bottom
    // sphere. Its distance is how far that sphere travelled down from feet + up * (radius + above).
    std::optional<RaycastHit> ground(Vector3 feet, CapsuleShape shape, float above, float below) const;

  private:
    // How many bodies standing in the capsule one sphere passes through, and how far past where it met
    // one it goes on from, metres.
    static constexpr int MaxPassThrough = 3;
    static constexpr float PassThroughStep = 0.01f;

    // Whether any collider of `body` overlaps the capsule standing on `feet`.
    bool standsIn(Vector3 feet, CapsuleShape shape, const GameObject& body) const;

    PhysicsSystem* physics_;
    LayerMask mask_;
};

}  // namespace salvo
