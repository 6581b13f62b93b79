/*
 * Subtracts damage from an enemy's hit points and, at zero or below, reports the death once and
 * schedules the body's removal.
 */
#include "kits/tacticalai/EnemyHealth.h"

#include <cmath>

#include "engine/runtime/Engine.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/World.h"
#include "kits/tacticalai/EnemyDeathListener.h"

namespace salvo {

void EnemyHealth::Damage(float amount) {
    // NaN would make every later comparison with zero false, leaving an enemy that cannot die.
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
        // Set before the report, so damage sent back by the listener is ignored.
        dead_ = true;
        reportDeath();
        if (bodyLifetime >= 0.f) {
            world().destroy(object(), bodyLifetime);
        }
    }
}

void EnemyHealth::reportDeath() {
    engine().trace("tacticalai.died", {{"object", gameObject().name()}});
    // Only an enabled spawner takes the report; one switched off is passed over.
    for (const Ref<EnemyDeathListener>& spawner : world().findObjectsOfType<EnemyDeathListener>()) {
        // A listener that is not a Behaviour has no enabled flag and is accepted as it is.
        const auto* behaviour = dynamic_cast<const Behaviour*>(spawner.get());
        if (behaviour == nullptr || behaviour->enabled()) {
            spawner->enemyDied(object());
            return;
        }
    }
    engine().log().error("EnemyHealth on '" + gameObject().name() +
                         "': no active Spawner to report the death to");
}

}  // namespace salvo
