#pragma once
// The ray-cast fire component: sits on an object at a weapon's striking point or muzzle, facing forward,
// and deals the hits of the knife and of the guns' melee attachments. Its melee fire is one short ray of
// `MeleeReach` metres along the object's forward axis, turned by up to `MeleeDeviation` (a fraction of
// the forward axis) along its up and right axes; what it meets first (never the firer's own rig: the
// object's root and everything under it) is pushed with `MeleeForce` along the forward axis at the hit
// point, gets the "Damage" message with `MeleeDamage` on it and its parents (no receiver needed), and an
// impact effect: the blood effect on what is tagged "flesh", the melee effect parented to anything else.
//
// The weapon that owns the firer writes its own settings here (inaccuracy, damage, range, force, the
// projectile count); the melee fire keeps its fixed reach, damage and push whatever they say, so a knife
// and a rifle butt strike alike.

#include "engine/handle/Ref.h"
#include "engine/scene/Behaviour.h"
#include "engine/scene/TypeBuilder.h"

namespace salvo {

class RaycastFire : public Behaviour {
  public:
    static constexpr float MeleeReach = 3.f;       // metres
    static constexpr float MeleeDamage = 50.f;     // sent with "Damage"
    static constexpr float MeleeForce = 500.f;     // newtons over one physics step
    static constexpr float MeleeDeviation = 0.1f;  // most sideways and upward turn, per metre ahead
    static constexpr const char* FleshTag = "flesh";

    // The owning weapon's settings.
    float inaccuracy = 0.02f;
    float damage = 50.f;
    float range = 2.f;  // metres
    float force = 500.f;
    int projectileCount = 1;
    int hitMask = -1;       // layer bits the rays see; -1 is every layer
    ObjectRef bloodImpact;  // template placed where flesh is hit (may be empty)
    ObjectRef meleeImpact;  // template placed on anything else hit (may be empty)

    // One melee hit; true when it met something.
    bool MeleeFire();

    static void describe(TypeBuilder<RaycastFire>& type) {
        type.field("inaccuracy", &RaycastFire::inaccuracy)
            .field("damage", &RaycastFire::damage)
            .field("range", &RaycastFire::range)
            .field("force", &RaycastFire::force)
            .field("projectileCount", &RaycastFire::projectileCount)
            .field("hitMask", &RaycastFire::hitMask)
            .field("bloodImpact", &RaycastFire::bloodImpact)
            .field("meleeImpact", &RaycastFire::meleeImpact)
            .operation<&RaycastFire::MeleeFire>("MeleeFire");
    }
};

}  // namespace salvo
