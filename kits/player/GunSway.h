#pragma once
// The gun's sway: turning and looking up or down tilt the weapon object a little against the turn (the
// local side and raise angles), and it swings back over time. The camera disables it in third person and
// zeroes it on the way back. It sits on the weapon object.

#include "engine/handle/Ref.h"
#include "engine/scene/Behaviour.h"
#include "engine/scene/TypeBuilder.h"

namespace salvo {

class PlayerInput;

class GunSway : public Behaviour {
  public:
    float swayAmount = 2.f;  // degrees per unit of the look axes
    float maxSway = 6.f;     // degrees
    float swaySpeed = 6.f;   // per second
    ObjectRef inputObject;   // the player

    float localSide = 0.f;   // degrees about up
    float localRaise = 0.f;  // degrees about right

    void start() override;
    void update() override;

    static void describe(TypeBuilder<GunSway>& type) {
        type.field("swayAmount", &GunSway::swayAmount)
            .field("maxSway", &GunSway::maxSway)
            .field("swaySpeed", &GunSway::swaySpeed)
            .field("inputObject", &GunSway::inputObject)
            .field("localSide", &GunSway::localSide)
            .field("localRaise", &GunSway::localRaise);
    }

  private:
    Ref<PlayerInput> input_;
};

}  // namespace salvo
