#pragma once
// A thrown grenade's fuse: `fuse` seconds of scaled time after the grenade is first out, a copy of the
// `explosion` template is placed where the grenade lies (upright) and the grenade is removed. The grenade
// itself is a rigid body with a collider: it flies, falls, hits and rolls as physics moves it.

#include "engine/handle/Ref.h"
#include "engine/routine/Routine.h"
#include "engine/scene/Behaviour.h"
#include "engine/scene/TypeBuilder.h"

namespace salvo {

class GrenadeFuse : public Behaviour {
  public:
    float fuse = 3.f;     // scaled seconds
    ObjectRef explosion;  // template placed where the grenade blows up

    void start() override;
    Routine burn();

    static void describe(TypeBuilder<GrenadeFuse>& type) {
        type.field("fuse", &GrenadeFuse::fuse)
            .field("explosion", &GrenadeFuse::explosion)
            .operation<&GrenadeFuse::burn>("burn");
    }
};

}  // namespace salvo
