#pragma once
// A sphere-shaped collider: heads, thrown objects, pick-ups. The radius grows with the largest of the
// object's three scale factors, so the shape stays a sphere under non-uniform scale.

#include "engine/physics/Collider.h"

namespace salvo {

class SphereCollider : public Collider {
  public:
    // Local units (the object's scale applies).
    float radius() const { return radius_; }
    void setRadius(float radius);

    ColliderShape shape(Vector3 lossyScale) const override;
    const char* fieldProblem() const override;

    static void describe(TypeBuilder<SphereCollider>& type);

  private:
    float radius_ = 0.5f;
};

}  // namespace salvo
