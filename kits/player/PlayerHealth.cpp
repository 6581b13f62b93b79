#include "kits/player/PlayerHealth.h"

#include <cmath>
#include <string>

#include "engine/runtime/Engine.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/World.h"
#include "kits/player/PlayerDeathListener.h"

namespace salvo {

void PlayerHealth::Damage(float amount) {
    if (!std::isfinite(amount)) {
        engine().log().error("PlayerHealth: ignored a damage amount that is not a number: " +
                             std::to_string(amount));
        return;
    }
    hitPoints -= amount;
    engine().trace("player.damage", {{"amount", amount}, {"hitPoints", hitPoints}});
    if (hitPoints < 1.f && !dead_) {
        die();
    }
}

void PlayerHealth::die() {
    dead_ = true;
    engine().trace("player.died");
    if (const Ref<PlayerDeathListener> controller = world().findObjectOfType<PlayerDeathListener>()) {
        controller->playerDied(FailDelay);
    } else {
        engine().log().error("PlayerHealth: no level controller (GamePlay) in the scene to fail the level");
    }
    gameObject().sendMessage("Die");
}

}  // namespace salvo
