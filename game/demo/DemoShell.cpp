#include "game/demo/DemoShell.h"

#include <fmt/format.h>

#include "engine/runtime/Engine.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/World.h"

namespace salvo {

void DemoShell::update() {
    GameObject& aim = target.require();
    const Vector3 here = transform().position();
    const Vector3 there = aim.transform().position();
    const float reach = speed * static_cast<float>(engine().clock().deltaTime());
    if (Vector3::distance(here, there) > reach) {
        transform().setPosition(Vector3::moveTowards(here, there, reach));
        return;
    }
    transform().setPosition(there);
    engine().log().info(fmt::format("{}: hit '{}' for {}", gameObject().name(), aim.name(), damage));
    // The hit zone that was struck and the target it belongs to both hear of it.
    aim.sendMessageUpwards("Damage", damage);
    world().destroy(object());
}

}  // namespace salvo
