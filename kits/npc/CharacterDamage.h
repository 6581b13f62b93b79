#pragma once
// An enemy's hit points. Hits reach it through the "Damage" message or from its body parts; when the hit
// points reach 0 or below it raises the designer's OnDeath event once (a level wires it to the wave
// spawner's death report, with the enemy as argument). The body is removed a while after death.

#include "engine/events/DesignerEvent.h"
#include "engine/scene/Behaviour.h"
#include "engine/scene/TypeBuilder.h"

namespace salvo {

class CharacterDamage : public Behaviour {
  public:
    float hitPoints = 100.f;
    // Seconds (scaled) the dead body stays before it is destroyed; below 0 it stays for good.
    float bodyLifetime = 3.f;
    DesignerEvent OnDeath;

    void Damage(float amount);
    bool dead() const { return dead_; }

    static void describe(TypeBuilder<CharacterDamage>& type) {
        type.field("hitPoints", &CharacterDamage::hitPoints)
            .field("bodyLifetime", &CharacterDamage::bodyLifetime)
            .field("OnDeath", &CharacterDamage::OnDeath)
            .operation<&CharacterDamage::Damage>("Damage");
    }

  private:
    bool dead_ = false;
};

}  // namespace salvo
