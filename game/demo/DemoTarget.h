#pragma once
// The demo range's pop-up target: takes "Damage" messages, and once its health is spent raises the event
// the level designer wired in the scene file and lowers itself (the object is deactivated).

#include "engine/events/DesignerEvent.h"
#include "engine/scene/Behaviour.h"
#include "engine/scene/TypeBuilder.h"

namespace salvo {

class DemoTarget : public Behaviour {
  public:
    float health = 100.f;
    DesignerEvent onKnockedDown;

    void Damage(float amount);

    static void describe(TypeBuilder<DemoTarget>& type) {
        type.field("health", &DemoTarget::health)
            .field("onKnockedDown", &DemoTarget::onKnockedDown)
            .operation<&DemoTarget::Damage>("Damage");
    }
};

}  // namespace salvo
