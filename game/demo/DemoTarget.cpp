/*
 * Takes damage until health is zero or less, then reports the knock-down once and switches the
 * object off.
 */
#include "game/demo/DemoTarget.h"

#include <fmt/format.h>

#include "engine/runtime/Engine.h"
#include "engine/scene/GameObject.h"

namespace salvo {

void DemoTarget::Damage(float amount) {
    if (health <= 0.f) {
        return;  // already down: a late shell changes nothing
    }
    health -= amount;
    engine().log().info(fmt::format("{}: took {}, health {}", gameObject().name(), amount, health));
    if (health <= 0.f) {
        engine().log().info(fmt::format("{}: knocked down", gameObject().name()));
        // Raised before the object is switched off, so listeners that run during the call still
        // find it active.
        onKnockedDown.raise(engine());
        gameObject().setActive(false);
    }
}

}  // namespace salvo
