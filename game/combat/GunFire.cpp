/*
 * Replays an effect on each enabling, through the Animator that awake must find first.
 */
#include "game/combat/GunFire.h"

#include "engine/animation/Animator.h"
#include "engine/scene/GameObject.h"

namespace salvo {

void GunFire::awake() {
    anim_ = gameObject().getComponent<Animator>();
}

void GunFire::onEnable() {
    anim_->play(FireState);
}

}  // namespace salvo
