#pragma once
// A triangle mesh collider for designer-placed static geometry (terrain, ramps, rubble) that boxes fit
// badly. The designer lists the vertices in the object's own space and the triangles as three vertex
// indices each. A mesh is always static scenery: on an object with a Rigidbody it stays out of the body.
// The mesh is read when the collider is enabled; edits to the lists take effect when it is enabled again.

#include "engine/handle/List.h"
#include "engine/physics/Collider.h"

namespace salvo {

class MeshCollider : public Collider {
  public:
    List<Vector3> vertices;
    List<int> triangles;

    ColliderShape shape(Vector3 lossyScale) const override;
    const char* fieldProblem() const override;

    static void describe(TypeBuilder<MeshCollider>& type);
};

}  // namespace salvo
