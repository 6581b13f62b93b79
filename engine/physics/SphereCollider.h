#pragma once
// A sphere-shaped collider: heads, thrown objects, pick-ups. The radius grows with the largest of the
// object's three scale factors, so the shape stays a sphere under non-uniform scale.

#include "engine/physics/Collider.h"

namespace salvo {

class SphereCollider : public Collider {
  public:
    float radius = 0.5f;  // local units (the object's scale applies)

    ColliderShape shape(Vector3 lossyScale) const override;
    const char* fieldProblem() const override;

    static void describe(TypeBuilder<SphereCollider>& type);
};

}  // namespace salvo
