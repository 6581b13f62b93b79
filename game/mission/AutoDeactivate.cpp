/*
 * Each enable schedules one delayed call that switches the owning object off.
 */
#include "game/mission/AutoDeactivate.h"

#include "engine/scene/GameObject.h"

namespace salvo {

void AutoDeactivate::onEnable() {
    invoke<&AutoDeactivate::Deactivate>(DelaySeconds);
}

void AutoDeactivate::Deactivate() {
    gameObject().setActive(false);
}

}  // namespace salvo
