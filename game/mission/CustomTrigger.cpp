/*
 * Filters trigger entries by tag and remembers nothing, so a repeated entry raises the event
 * again.
 */
#include "game/mission/CustomTrigger.h"

#include "engine/scene/GameObject.h"

namespace salvo {

void CustomTrigger::onTriggerEnter(const Ref<Component>& other) {
    if (other->gameObject().tag() == TagToTrigger) {
        OnEnterTrigger.raise(engine());
    }
}

}  // namespace salvo
