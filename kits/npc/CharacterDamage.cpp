#include "kits/npc/CharacterDamage.h"

#include <cmath>
#include <string>

#include "engine/runtime/Engine.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/World.h"

namespace salvo {

void CharacterDamage::Damage(float amount) {
    if (!std::isfinite(amount)) {
        engine().log().error("CharacterDamage on '" + gameObject().name() +
                             "': ignored a damage amount that is not a number");
        return;
    }
    // A dead enemy takes no more hits, so its death is reported once.
    if (dead_) {
        return;
    }
    hitPoints -= amount;
    engine().trace("npc.damage",
                   {{"object", gameObject().name()}, {"amount", amount}, {"hitPoints", hitPoints}});
    if (hitPoints <= 0.f) {
        dead_ = true;
        engine().trace("npc.died", {{"object", gameObject().name()}});
        OnDeath.raise(engine());
        if (bodyLifetime >= 0.f) {
            world().destroy(object(), bodyLifetime);
        }
    }
}

}  // namespace salvo
