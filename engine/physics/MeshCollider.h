#pragma once
// A triangle mesh collider for designer-placed static geometry (terrain, ramps, rubble) that boxes fit
// badly. The designer lists the vertices in the object's own space and the triangles as three vertex
// indices each. A mesh is always static scenery: on an object with a Rigidbody it stays out of the body.
// The mesh is read when the collider is enabled; new lists take effect when it is enabled again, or at the
// next physics step when they are of other lengths than before.

#include "engine/handle/List.h"
#include "engine/physics/Collider.h"

namespace salvo {

class MeshCollider : public Collider {
  public:
    const List<Vector3>& vertices() const { return vertices_; }
    void setVertices(List<Vector3> vertices);
    const List<int>& triangles() const { return triangles_; }
    void setTriangles(List<int> triangles);

    ColliderShape shape(Vector3 lossyScale) const override;
    const char* fieldProblem() const override;

    static void describe(TypeBuilder<MeshCollider>& type);

  private:
    List<Vector3> vertices_;
    List<int> triangles_;
};

}  // namespace salvo
