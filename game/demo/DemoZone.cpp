/*
 * Answers a trigger entry by logging the names of both objects and then raising the wired event.
 */
#include "game/demo/DemoZone.h"

#include <fmt/format.h>

#include "engine/runtime/Engine.h"
#include "engine/scene/GameObject.h"

namespace salvo {

void DemoZone::onTriggerEnter(const Ref<Component>& other) {
    engine().log().info(fmt::format("{}: '{}' entered", gameObject().name(), other->gameObject().name()));
    onEntered.raise(engine());
}

}  // namespace salvo
