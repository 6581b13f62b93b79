#pragma once
// A demo trigger zone: raises its designer event each time a collider enters it, and logs who it was.

#include "engine/events/DesignerEvent.h"
#include "engine/scene/Behaviour.h"
#include "engine/scene/TypeBuilder.h"

namespace salvo {

class DemoZone : public Behaviour {
  public:
    DesignerEvent onEntered;

    void onTriggerEnter(const Ref<Component>& other) override;

    static void describe(TypeBuilder<DemoZone>& type) { type.field("onEntered", &DemoZone::onEntered); }
};

}  // namespace salvo
