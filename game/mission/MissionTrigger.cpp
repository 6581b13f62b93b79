/*
 * Lets through only what is tagged "Player", then plays the cue before raising the event; no
 * earlier entry is remembered.
 */
#include "game/mission/MissionTrigger.h"

#include "engine/scene/GameObject.h"
#include "game/level/SoundCall.h"

namespace salvo {

void MissionTrigger::onTriggerEnter(const Ref<Component>& other) {
    if (other->gameObject().tag() != "Player") {
        return;
    }
    if (!jeep) {
        SoundCall& cues = SoundCall::instance.require();
        cues.PlaySound(cues.PickSound);
    }
    OnEnterTrigger.raise(engine());
}

}  // namespace salvo
