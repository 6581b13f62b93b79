#include "kits/player/CapsuleSweep.h"

#include <algorithm>
#include <cmath>

#include "engine/physics/PhysicsSystem.h"
#include "engine/physics/Rigidbody.h"
#include "engine/scene/GameObject.h"

namespace salvo {

namespace {

// Calls `at(height)` for each sphere that stands for the capsule above its lowest `liftFrom` metres, from
// the lowest to the highest, no more than a radius apart; stops once `at` returns true.
template <class At>
void forEachSphere(CapsuleShape shape, float liftFrom, At&& at) {
    const float r = shape.radius;
    const float lowest = r + liftFrom;
    const float highest = std::max(lowest, shape.height - r);
    const int gaps = std::max(1, static_cast<int>(std::ceil((highest - lowest) / r)));
    for (int i = 0; i <= gaps; ++i) {
        if (at(lowest + (highest - lowest) * static_cast<float>(i) / static_cast<float>(gaps))) {
            return;
        }
    }
}

}  // namespace

bool CapsuleSweep::standsIn(Vector3 feet, CapsuleShape shape, const GameObject& body) const {
    bool in = false;
    forEachSphere(shape, 0.f, [&](float height) {
        for (const Ref<Component>& collider :
             physics_->overlapSphere(feet + Vector3::up() * height, shape.radius, mask_)) {
            in = in || (collider && collider->gameObject().isSelfOrBelow(body));
        }
        return in;
    });
    return in;
}

std::optional<RaycastHit> CapsuleSweep::cast(Vector3 feet, CapsuleShape shape, Vector3 direction,
                                             float distance, float liftFrom) const {
    const float r = shape.radius;
    std::optional<RaycastHit> closest;
    forEachSphere(shape, liftFrom, [&](float height) {
        // Each sphere sets off a skin behind where it stands: a cast that starts touching a wall does not
        // see it, and a push from something else can leave the capsule touching.
        Vector3 origin = feet + Vector3::up() * height - direction * Skin;
        float travelled = 0.f;
        float left = distance + 2.f * Skin;
        std::optional<RaycastHit> hit;
        for (int pass = 0; pass < MaxPassThrough && left > 0.f; ++pass) {
            hit = physics_->sphereCast(origin, r, direction, left, mask_, TriggerHits::Ignore);
            // A character already standing in the capsule (a companion at its heels) is walked out of,
            // not pinned against: the sphere goes on from inside it, where it is no longer met.
            if (!hit || !hit->rigidbody || !standsIn(feet, shape, hit->rigidbody->gameObject())) {
                break;
            }
            const float on = hit->distance + PassThroughStep;
            origin += direction * on;
            travelled += on;
            left -= on;
            hit.reset();
        }
        // What it sets off from behind and moves away from is not in its way.
        if (hit && Vector3::dot(hit->normal, direction) >= 0.f) {
            hit.reset();
        }
        if (hit) {
            hit->distance += travelled - Skin;
        }
        if (hit && (!closest || hit->distance < closest->distance)) {
            closest = hit;
        }
        return false;
    });
    return closest;
}

Vector3 CapsuleSweep::slide(Vector3 feet, CapsuleShape shape, Vector3 move, float stepHeight,
                            bool& blocked) const {
    blocked = false;
    for (int attempt = 0; attempt < 3; ++attempt) {
        const float length = move.magnitude();
        if (length < 1e-6f) {
            break;
        }
        const Vector3 direction = move / length;
        const std::optional<RaycastHit> hit = cast(feet, shape, direction, length, stepHeight);
        if (!hit) {
            feet += move;
            break;
        }
        blocked = true;
        const float allowed = std::clamp(hit->distance - Skin, 0.f, length);
        feet += direction * allowed;
        // What is left slides along the wall: the part of it into the wall's horizontal normal is dropped.
        Vector3 rest = direction * (length - allowed);
        const Vector3 wall = Vector3{hit->normal.x, 0.f, hit->normal.z}.normalized();
        rest -= wall * Vector3::dot(rest, wall);
        move = rest;
    }
    return feet;
}

std::optional<RaycastHit> CapsuleSweep::ground(Vector3 feet, CapsuleShape shape, float above,
                                               float below) const {
    const Vector3 start = feet + Vector3::up() * (shape.radius + above);
    return physics_->sphereCast(start, shape.radius, Vector3::down(), above + below, mask_,
                                TriggerHits::Ignore);
}

}  // namespace salvo
