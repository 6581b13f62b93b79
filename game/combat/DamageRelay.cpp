/*
 * Turns each damage message into one event, dropping the amount.
 */
#include "game/combat/DamageRelay.h"

#include "engine/runtime/Engine.h"

namespace salvo {

void DamageRelay::Damage(float /*amount*/) {
    OnHit.raise(engine());
}

}  // namespace salvo
