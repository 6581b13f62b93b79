#pragma once
// Builds the Bullet shape of one collider from its scaled shape description. Internal to the physics
// folder: nothing outside it sees Bullet types.

#include <memory>
#include <vector>

#include <btBulletCollisionCommon.h>

#include "engine/physics/ColliderShape.h"

namespace salvo {

class Collider;

// A Bullet shape and, for a mesh, the triangle arrays it points into. Members are destroyed in reverse
// order, so the shape goes before the arrays it reads.
struct BuiltShape {
    std::vector<btScalar> vertices;
    std::vector<int> indices;
    std::unique_ptr<btTriangleIndexVertexArray> mesh;
    std::unique_ptr<btCollisionShape> shape;
};

// The shape for the description (centre offset not included: the caller places the shape). A mesh reads
// its lists from the collider, which must be a MeshCollider.
BuiltShape buildShape(const ColliderShape& shape, const Collider& collider);

}  // namespace salvo
