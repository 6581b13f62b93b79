/*
 * Counts and logs the hits on one zone; the amount is only reported.
 */
#include "game/demo/DemoHitZone.h"

#include <fmt/format.h>

#include "engine/runtime/Engine.h"

namespace salvo {

void DemoHitZone::Damage(float amount) {
    ++hits;
    engine().log().info(fmt::format("Hit zone '{}': hit {} for {}", zone, hits, amount));
}

}  // namespace salvo
