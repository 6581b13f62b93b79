#pragma once
// A mission zone the player walks (or drives) into: an objective reached. It plays the pick-up cue,
// unless it stands for the jeep, and raises the designer's event each time the player enters.

#include "engine/events/DesignerEvent.h"
#include "engine/scene/Behaviour.h"
#include "engine/scene/TypeBuilder.h"

namespace salvo {

class MissionTrigger : public Behaviour {
  public:
    DesignerEvent OnEnterTrigger;
    bool jeep = false;  // entering plays no cue

    void onTriggerEnter(const Ref<Component>& other) override;

    static void describe(TypeBuilder<MissionTrigger>& type) {
        type.field("OnEnterTrigger", &MissionTrigger::OnEnterTrigger).field("jeep", &MissionTrigger::jeep);
    }
};

}  // namespace salvo
