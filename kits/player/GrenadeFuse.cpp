/*
 * Runs the fuse as a routine begun in start(): it waits, traces and places the blast, and removes
 * the grenade last.
 */
#include "kits/player/GrenadeFuse.h"

#include "engine/math/Quaternion.h"
#include "engine/runtime/Engine.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/World.h"

namespace salvo {

void GrenadeFuse::start() {
    startRoutine<&GrenadeFuse::burn>();
}

Routine GrenadeFuse::burn() {
    co_await WaitSeconds{fuse};
    // Read after the wait, since the grenade may have moved during it.
    const Vector3 at = gameObject().transform().position();
    engine().trace("player.grenadeBlast", {{"x", at.x}, {"y", at.y}, {"z", at.z}});
    world().instantiate(explosion, at, Quaternion::identity())->setActive(true);
    world().destroy(gameObject().ref());
}

}  // namespace salvo
