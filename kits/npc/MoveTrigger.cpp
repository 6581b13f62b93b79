#include "kits/npc/MoveTrigger.h"

#include "engine/core/Log.h"
#include "engine/scene/EngineContext.h"
#include "engine/scene/GameObject.h"
#include "kits/npc/NpcAgent.h"
#include "kits/player/PlayerHealth.h"

namespace salvo {

namespace {

// The turn toward lookAt: interpolation rate per second, and its longest time in seconds.
constexpr float LookTurnRate = 10.f;
constexpr float LookTurnTime = 2.f;

void apply(int change, bool& flag) {
    if (change == MoveTrigger::SetFalse) {
        flag = false;
    } else if (change == MoveTrigger::SetTrue) {
        flag = true;
    }
}

}  // namespace

void MoveTrigger::onTriggerEnter(const Ref<Component>& other) {
    if (other && other->gameObject().getComponentInParent<PlayerHealth>()) {
        MoveNpcs();
    }
}

void MoveTrigger::MoveNpcs() {
    if (once && fired) {
        return;
    }
    if (!destination) {
        engine().log().error("MoveTrigger on '" + gameObject().name() +
                             "': no destination to send the agents to");
        return;
    }
    fired = true;
    for (const ObjectRef& npcObject : npcs) {
        const Ref<NpcAgent> npc = npcObject ? npcObject->getComponent<NpcAgent>() : Ref<NpcAgent>();
        if (!npc || !npc->enabled()) {
            continue;  // dead or gone
        }
        npc->GoToPosition(destination->transform().position(), runToPos);
        if (lookAt) {
            // The order above ends any running turn; this one starts after it.
            npc->cancelRotate = false;
            npc->startRotateTowards(lookAt->transform().position(), LookTurnRate, LookTurnTime);
        }
        apply(followOnUse, npc->followOnUse);
        apply(leadPlayer, npc->leadPlayer);
        apply(followed, npc->followed);
    }
}

}  // namespace salvo
