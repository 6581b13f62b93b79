#pragma once
// The off hand's grenade throw. Told "throwstuff" while its own clip player is idle, it takes one grenade
// from the weapons manager's count (none left: no throw), plays its throw sound and its "throwAnim" clip,
// and `ejectDelay` seconds of scaled time later launches a copy of the `grenade` template from its own
// place along its forward axis. The grenade is a rigid body with a fuse (GrenadeFuse) that blows up where
// it lies. Switching the thrower off before the eject delay is over throws nothing.

#include "engine/audio/AudioClip.h"
#include "engine/handle/Ref.h"
#include "engine/routine/Routine.h"
#include "engine/scene/Behaviour.h"
#include "engine/scene/TypeBuilder.h"

namespace salvo {

class WeaponsManager;

class GrenadeThrower : public Behaviour {
  public:
    static constexpr const char* ThrowClip = "throwAnim";

    Ref<WeaponsManager> weapons;  // counts the grenades
    ObjectRef grenade;            // template: a Rigidbody, a collider and a GrenadeFuse
    AudioClipRef throwSound;      // played on the AudioSource of this object
    float ejectDelay = 0.4f;      // scaled seconds from the start of the throw to the grenade leaving
    float throwSpeed = 12.f;      // metres per second along the thrower's forward axis
    float throwLift = 3.f;        // metres per second upward on top

    void throwstuff();
    Routine launch();

    static void describe(TypeBuilder<GrenadeThrower>& type) {
        type.field("weapons", &GrenadeThrower::weapons)
            .field("grenade", &GrenadeThrower::grenade)
            .field("throwSound", &GrenadeThrower::throwSound)
            .field("ejectDelay", &GrenadeThrower::ejectDelay)
            .field("throwSpeed", &GrenadeThrower::throwSpeed)
            .field("throwLift", &GrenadeThrower::throwLift)
            .operation<&GrenadeThrower::throwstuff>("throwstuff")
            .operation<&GrenadeThrower::launch>("launch");
    }
};

}  // namespace salvo
