#pragma once
// A demo patroller: walks its navigation agent to random points of an area, picking the next one when it
// arrives (or when the mesh cannot take it there), so the platform demo shows agents finding their way
// around obstacles.

#include "engine/math/Vector3.h"
#include "engine/scene/Behaviour.h"
#include "engine/scene/TypeBuilder.h"

namespace salvo {

class DemoWanderer : public Behaviour {
  public:
    Vector3 areaCenter{0.f, 0.f, 0.f};    // world position, metres
    Vector3 areaExtent{10.f, 0.f, 10.f};  // metres: half sizes of the area the points are drawn from
    float arrivalDistance = 0.6f;         // metres from the point that count as arrived

    void start() override;
    void update() override;

    static void describe(TypeBuilder<DemoWanderer>& type) {
        type.field("areaCenter", &DemoWanderer::areaCenter)
            .field("areaExtent", &DemoWanderer::areaExtent)
            .field("arrivalDistance", &DemoWanderer::arrivalDistance);
    }

  private:
    void pickDestination();

    int trips_ = 0;
};

}  // namespace salvo
