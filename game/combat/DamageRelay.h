#pragma once
// Hands each hit an object takes on to the level's script: every "Damage" message that reaches it (a
// shot, a knife or butt strike, a blast, on the object or on one of its children, since the message goes
// up from what was hit) raises `OnHit` once, whatever the amount. A breakable barrier wires it to its
// `DamageBarrier`, so each bullet counts one hit and a blast one hit for every collider of the barrier in
// its reach.

#include "engine/events/DesignerEvent.h"
#include "engine/scene/Behaviour.h"
#include "engine/scene/TypeBuilder.h"

namespace salvo {

class DamageRelay : public Behaviour {
  public:
    DesignerEvent OnHit;

    void Damage(float amount);

    static void describe(TypeBuilder<DamageRelay>& type) {
        type.field("OnHit", &DamageRelay::OnHit).operation<&DamageRelay::Damage>("Damage");
    }
};

}  // namespace salvo
