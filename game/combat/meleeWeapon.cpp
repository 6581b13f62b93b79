/*
 * Plays the strike's clip and sound at once and leaves the blow to a routine, so that the hit
 * falls within the swing. The playing clip is the only lock, with no flag to reset.
 */
#include "game/combat/meleeWeapon.h"

#include "engine/animation/Animation.h"
#include "engine/core/Random.h"
#include "engine/runtime/Engine.h"
#include "engine/scene/GameObject.h"
#include "kits/player/RaycastFire.h"

namespace salvo {

void meleeWeapon::awake() {
    myanimation_ = gameObject().getComponent<Animation>();
    // rayfirer must be set by now: this is the only lookup, and firedelayed() uses its result
    // untested.
    if (rayfirer) {
        weaponfirer_ = rayfirer->getComponent<RaycastFire>();
    }
}

void meleeWeapon::melee() {
    if (myanimation_->isPlaying()) {
        return;
    }
    Random& random = engine().random();
    const std::size_t chosen = random.index(attackAnims.size());
    attackSource->pitch = 0.9f + 0.1f * random.value();
    attackSource->playOneShot(attackSound);
    myanimation_->play(attackAnims[static_cast<std::ptrdiff_t>(chosen)]);
    startRoutine<&meleeWeapon::firedelayed>(firedelay);
}

Routine meleeWeapon::firedelayed(float waitTime) {
    co_await WaitSeconds{waitTime};
    weaponfirer_->MeleeFire();
}

}  // namespace salvo
