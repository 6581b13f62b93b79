#pragma once
// A capsule-shaped collider: the bodies of the player and of the NPCs. The height is measured end to end,
// caps included, along the direction axis (0 = X, 1 = Y, 2 = Z); a height below twice the radius gives a
// sphere. The radius grows with the larger of the two other axes' scale factors.

#include "engine/physics/Collider.h"

namespace salvo {

class CapsuleCollider : public Collider {
  public:
    // Local units (the object's scale applies).
    float radius() const { return radius_; }
    void setRadius(float radius);
    // End to end, local units.
    float height() const { return height_; }
    void setHeight(float height);
    int direction() const { return direction_; }
    void setDirection(int direction);

    ColliderShape shape(Vector3 lossyScale) const override;
    const char* fieldProblem() const override;

    static void describe(TypeBuilder<CapsuleCollider>& type);

  private:
    float radius_ = 0.5f;
    float height_ = 2.f;
    int direction_ = 1;
};

}  // namespace salvo
