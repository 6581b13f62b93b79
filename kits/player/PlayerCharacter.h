#pragma once
// The player's third-person body, a child of the player: the model the third-person camera sees. The
// camera writes the scaled time of the last switch back to first person, when the body's animation may
// hide the model again; the body keeps the camera in aim-follow with `constantLooking` while it plays a
// move that must face the view.

#include "engine/scene/Behaviour.h"
#include "engine/scene/TypeBuilder.h"

namespace salvo {

class PlayerCharacter : public Behaviour {
  public:
    bool constantLooking = false;
    double lastFirstPersonSwitchTime = -1.0;  // scaled seconds; -1 before any switch

    static void describe(TypeBuilder<PlayerCharacter>& type) {
        type.field("constantLooking", &PlayerCharacter::constantLooking);
    }
};

}  // namespace salvo
