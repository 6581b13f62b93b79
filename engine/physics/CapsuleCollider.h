#pragma once
// A capsule-shaped collider: the bodies of the player and of the NPCs. The height is measured end to end,
// caps included, along the direction axis (0 = X, 1 = Y, 2 = Z); a height below twice the radius gives a
// sphere. The radius grows with the larger of the two other axes' scale factors.

#include "engine/physics/Collider.h"

namespace salvo {

class CapsuleCollider : public Collider {
  public:
    float radius = 0.5f;  // local units (the object's scale applies)
    float height = 2.f;   // end to end, local units
    int direction = 1;

    ColliderShape shape(Vector3 lossyScale) const override;
    const char* fieldProblem() const override;

    static void describe(TypeBuilder<CapsuleCollider>& type);
};

}  // namespace salvo
