#pragma once
// What drives a scripted rocket (the rocket set piece's): from the frame its object is switched on, its
// rigid body flies straight along the object's forward axis at `speed`. The body should not use gravity;
// nothing steers it after launch, so the scene aims it where its target will be.

#include "engine/scene/Behaviour.h"
#include "engine/scene/TypeBuilder.h"

namespace salvo {

class RocketMotor : public Behaviour {
  public:
    float speed = 20.f;  // metres per second

    void onEnable() override;

    static void describe(TypeBuilder<RocketMotor>& type) { type.field("speed", &RocketMotor::speed); }
};

}  // namespace salvo
