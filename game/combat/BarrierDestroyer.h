#pragma once
// A barrier of nine loose parts barring the way: each hit (DamageBarrier, which the scene binds to what
// hits it) takes 10 of its 100 strength, and at each tenth down one more part, in list order, gets a
// rigid body and falls off. The ninth hit (strength 10) drops the last part and switches off the
// barrier's own box collider: the way is open. Later hits only lower the strength.
//
// The barrier's footprint in the navigation mesh (a NavigationGeometry obstacle) sits on an object of its
// own, named by Footprint, which the ninth hit deactivates along with the box collider: the mesh is made
// again without it, and characters held behind the barrier walk through. Footprint is optional; a barrier
// without one leaves the navigation as it is.

#include "engine/handle/List.h"
#include "engine/handle/Ref.h"
#include "engine/scene/Behaviour.h"
#include "engine/scene/TypeBuilder.h"

namespace salvo {

class BarrierDestroyer : public Behaviour {
  public:
    static constexpr int PartCount = 9;
    static constexpr float HitStrength = 10.f;

    List<ObjectRef> Parts;  // the loose parts in the order they fall; at least nine
    ObjectRef Footprint;    // deactivated when the way opens; may be empty

    void DamageBarrier();
    float strength() const { return health_; }
    // Whether hits can still open the way: one of them leaves the strength at exactly 10, and the last
    // part and the box collider that hit needs are there.
    bool canOpen() const;

    static void describe(TypeBuilder<BarrierDestroyer>& type) {
        type.field("Parts", &BarrierDestroyer::Parts)
            .field("Footprint", &BarrierDestroyer::Footprint)
            .field("health", &BarrierDestroyer::health_)
            .operation<&BarrierDestroyer::DamageBarrier>("DamageBarrier");
    }

  private:
    float health_ = 100.f;
};

}  // namespace salvo
