/*
 * Deals one melee blow per call: a short ray with a random turn finds the first thing outside the
 * firer's own rig, and that thing is pushed, sent damage and marked with an impact effect. The
 * push, the damage and the effect run in that order, because the damage message may remove the
 * object the other two steps work with.
 */
#include "kits/player/RaycastFire.h"

#include <optional>

#include "engine/core/Random.h"
#include "engine/math/Quaternion.h"
#include "engine/physics/PhysicsSystem.h"
#include "engine/runtime/Engine.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/World.h"
#include "kits/player/ShotPath.h"

namespace salvo {

namespace {

// Climbs parent links until an object has none, so a firer nested deep in a rig still excludes the
// whole rig; an object without a parent is its own root.
const GameObject& rootOf(const GameObject& object) {
    const GameObject* at = &object;
    for (ObjectRef parent = at->parent(); parent; parent = at->parent()) {
        at = parent.get();
    }
    return *at;
}

}  // namespace

bool RaycastFire::MeleeFire() {
    PhysicsSystem* physics = engine().system<PhysicsSystem>();
    if (physics == nullptr) {
        return false;
    }
    const Transform& firer = gameObject().transform();
    Random& random = engine().random();
    const float up = random.range(-MeleeDeviation, MeleeDeviation);
    const float side = random.range(-MeleeDeviation, MeleeDeviation);
    const Vector3 forward = firer.forward();
    // The offsets are added per unit of forward and the sum is normalised, so the ray keeps its
    // full reach: offsets of 0.1 and 0.1 turn it by about 8 degrees.
    const Vector3 direction = (forward + firer.up() * up + firer.right() * side).normalized();
    const std::optional<RaycastHit> hit =
        firstHitBesides(*physics, firer.position(), direction, MeleeReach, static_cast<LayerMask>(hitMask),
                        rootOf(gameObject()));
    Json traced = {{"firer", gameObject().name()}};
    if (hit && hit->object) {
        traced["hit"] = hit->object->name();
        traced["distance"] = hit->distance;
    }
    engine().trace("player.melee", std::move(traced));
    if (!hit || !hit->object) {
        return false;
    }
    const ObjectRef target = hit->object;
    if (hit->rigidbody) {
        hit->rigidbody->addForceAtPosition(forward * MeleeForce, hit->point);
    }
    // The tag is read before the message goes out, since the target may be gone afterwards.
    const bool flesh = target->compareTag(FleshTag);
    target->sendMessageUpwards("Damage", Value(MeleeDamage));
    // The damage may have destroyed or switched off what was hit; the effect goes where the blow landed.
    const Quaternion facing = Quaternion::lookRotation(hit->normal);
    if (flesh && bloodImpact) {
        world().instantiate(bloodImpact, hit->point, facing);
    } else if (!flesh && meleeImpact) {
        world().instantiate(meleeImpact, hit->point, facing, target ? target : ObjectRef());
    }
    return true;
}

}  // namespace salvo
