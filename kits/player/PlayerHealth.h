#pragma once
// The player's hit points. Enemies, blasts and melee hurt the player through the "Damage" message; the
// first time the hit points drop below 1 the level controller (the scene's PlayerDeathListener) is asked
// to fail the level after 2 seconds and the player object is told "Die" (its other components play the
// death).

#include "engine/scene/Behaviour.h"
#include "engine/scene/TypeBuilder.h"

namespace salvo {

class PlayerHealth : public Behaviour {
  public:
    static constexpr float FailDelay = 2.f;  // scaled seconds from the death to the failed level

    float hitPoints = 100.f;

    void Damage(float amount);
    bool dead() const { return dead_; }

    static void describe(TypeBuilder<PlayerHealth>& type) {
        type.field("hitPoints", &PlayerHealth::hitPoints).operation<&PlayerHealth::Damage>("Damage");
    }

  private:
    void die();

    bool dead_ = false;
};

}  // namespace salvo
