/*
 * Passes the caller's flag straight on to the owning object's active state.
 */
#include "game/mission/ActiveSwitch.h"

#include "engine/scene/GameObject.h"

namespace salvo {

void ActiveSwitch::SetActive(bool active) {
    gameObject().setActive(active);
}

}  // namespace salvo
