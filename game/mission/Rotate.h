#pragma once
// A spinning decoration: turns about the vertical axis at DegreesPerSecond of scaled time, so it stands
// still while the game is paused.

#include "engine/math/Vector3.h"
#include "engine/scene/Behaviour.h"
#include "engine/scene/TypeBuilder.h"

namespace salvo {

class Rotate : public Behaviour {
  public:
    static constexpr float DegreesPerSecond = 100.f;  // about the vertical, per scaled second

    void start() override;
    void update() override;

    static void describe(TypeBuilder<Rotate>&) {}

  private:
    Vector3 angle;  // the world rotation as Euler degrees
};

}  // namespace salvo
