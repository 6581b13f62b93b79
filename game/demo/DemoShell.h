#pragma once
// A shell of the demo range, made at run time as a copy of the Shell template. It flies straight at its
// target and, on arrival, sends "Damage" to the target and its parents, then goes away.

#include "engine/scene/Behaviour.h"
#include "engine/scene/TypeBuilder.h"

namespace salvo {

class DemoShell : public Behaviour {
  public:
    float damage = 60.f;
    float speed = 20.f;  // metres per scaled second
    ObjectRef target;    // set by whoever fires the shell

    void update() override;

    static void describe(TypeBuilder<DemoShell>& type) {
        type.field("damage", &DemoShell::damage)
            .field("speed", &DemoShell::speed)
            .field("target", &DemoShell::target);
    }
};

}  // namespace salvo
