#pragma once
// A part of a demo target that a shell can strike (the bullseye). It hears the "Damage" message first; the
// message then goes on up to the target it belongs to.

#include <string>

#include "engine/scene/Behaviour.h"
#include "engine/scene/TypeBuilder.h"

namespace salvo {

class DemoHitZone : public Behaviour {
  public:
    std::string zone = "bullseye";
    int hits = 0;

    void Damage(float amount);

    static void describe(TypeBuilder<DemoHitZone>& type) {
        type.field("zone", &DemoHitZone::zone).operation<&DemoHitZone::Damage>("Damage");
    }
};

}  // namespace salvo
