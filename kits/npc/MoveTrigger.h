#pragma once
// A zone that sends agents somewhere when the player walks into it: each listed agent gets the ordered
// move to `destination` (running or walking), and may be turned to face `lookAt`, allowed or barred from
// following on the player's use action, and told it leads the player (or that the player has caught up
// with it). Once `once` is set it fires only the first time.

#include "engine/handle/List.h"
#include "engine/handle/Ref.h"
#include "engine/scene/Behaviour.h"
#include "engine/scene/TypeBuilder.h"

namespace salvo {

class MoveTrigger : public Behaviour {
  public:
    // How the trigger changes a flag of the agents it sends: leave it, or set it to false or true.
    enum Change : int { Keep = 0, SetFalse = 1, SetTrue = 2 };

    List<ObjectRef> npcs;  // the agents' objects
    ObjectRef destination;
    bool runToPos = true;
    ObjectRef lookAt;  // when set, each agent turns toward it (interpolation rate 10 per second, 2 s at most)
    int followOnUse = Keep;
    int leadPlayer = Keep;
    int followed = Keep;
    bool once = true;

    bool fired = false;

    void onTriggerEnter(const Ref<Component>& other) override;
    // Sends the agents now, as the player's entry does.
    void MoveNpcs();

    static void describe(TypeBuilder<MoveTrigger>& type) {
        type.field("npcs", &MoveTrigger::npcs)
            .field("destination", &MoveTrigger::destination)
            .field("runToPos", &MoveTrigger::runToPos)
            .field("lookAt", &MoveTrigger::lookAt)
            .field("followOnUse", &MoveTrigger::followOnUse)
            .field("leadPlayer", &MoveTrigger::leadPlayer)
            .field("followed", &MoveTrigger::followed)
            .field("once", &MoveTrigger::once)
            .field("fired", &MoveTrigger::fired)
            .operation<&MoveTrigger::MoveNpcs>("MoveNpcs");
    }
};

}  // namespace salvo
