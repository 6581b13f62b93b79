#pragma once
// The hit points of a tactical-AI enemy. Hurt through the "Damage" message; when they reach 0 or below it
// reports its death once to the level's wave spawner (the scene's first enabled EnemyDeathListener) so the
// kill is counted and the wave can be cleared. The body is removed a while after death.

#include "engine/scene/Behaviour.h"
#include "engine/scene/TypeBuilder.h"

namespace salvo {

class EnemyHealth : public Behaviour {
  public:
    float hitPoints = 100.f;
    // Seconds (scaled) the dead body stays before it is destroyed; below 0 it stays for good.
    float bodyLifetime = 3.f;

    void Damage(float amount);
    bool dead() const { return dead_; }

    static void describe(TypeBuilder<EnemyHealth>& type) {
        type.field("hitPoints", &EnemyHealth::hitPoints)
            .field("bodyLifetime", &EnemyHealth::bodyLifetime)
            .operation<&EnemyHealth::Damage>("Damage");
    }

  private:
    void reportDeath();

    bool dead_ = false;
};

}  // namespace salvo
