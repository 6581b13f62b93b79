/*
 * Keeps just the scaled time of the latest call, overwriting any earlier one.
 */
#include "kits/player/WorldRecenter.h"

#include "engine/core/Clock.h"
#include "engine/scene/EngineContext.h"

namespace salvo {

void WorldRecenter::Recenter() {
    lastRecenterTime = engine().clock().time();
}

}  // namespace salvo
