#pragma once
// A demo lookout: casts a ray along its forward axis at a fixed interval and reports every hit, nearest
// first, in the log and the trace.

#include "engine/routine/Routine.h"
#include "engine/scene/Behaviour.h"
#include "engine/scene/TypeBuilder.h"

namespace salvo {

class DemoSpotter : public Behaviour {
  public:
    float interval = 1.f;   // scaled seconds between looks
    float distance = 30.f;  // metres the ray reaches

    void start() override;
    Routine Watch();

    static void describe(TypeBuilder<DemoSpotter>& type) {
        type.field("interval", &DemoSpotter::interval)
            .field("distance", &DemoSpotter::distance)
            .operation<&DemoSpotter::Watch>("Watch");
    }

  private:
    void look();
};

}  // namespace salvo
