#include "kits/tacticalai/EnemyHealth.h"

#include <cmath>

#include "engine/runtime/Engine.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/World.h"
#include "kits/KitLookup.h"

namespace salvo {

void EnemyHealth::Damage(float amount) {
    if (!std::isfinite(amount)) {
        engine().log().error("EnemyHealth on '" + gameObject().name() +
                             "': ignored a damage amount that is not a number");
        return;
    }
    if (dead_) {
        return;
    }
    hitPoints -= amount;
    if (hitPoints <= 0.f) {
        dead_ = true;
        reportDeath();
        if (bodyLifetime >= 0.f) {
            world().destroy(object(), bodyLifetime);
        }
    }
}

void EnemyHealth::reportDeath() {
    engine().trace("tacticalai.died", {{"object", gameObject().name()}});
    if (Component* spawner = firstComponentOfType(engine(), "Spawner", true)) {
        engine().call(*spawner, "UnRegisterSpawnTarget", Value(object()));
    } else {
        engine().log().error("EnemyHealth on '" + gameObject().name() +
                             "': no active Spawner to report the death to");
    }
}

}  // namespace salvo
