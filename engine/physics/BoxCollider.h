#pragma once
// A box-shaped collider: walls, crates, barriers, floors and the trigger zones of mission scripting. The
// designer's size is the full edge length along each of the object's axes, before the object's scale.

#include "engine/physics/Collider.h"

namespace salvo {

class BoxCollider : public Collider {
  public:
    Vector3 size() const { return size_; }
    void setSize(Vector3 size);

    ColliderShape shape(Vector3 lossyScale) const override;
    const char* fieldProblem() const override;

    static void describe(TypeBuilder<BoxCollider>& type);

  private:
    Vector3 size_{1.f, 1.f, 1.f};
};

}  // namespace salvo
