/*
 * Supplies a mesh collider's shape record and checks the designer's lists before a mesh is built
 * from them. The setters check nothing themselves, so fieldProblem has to find any mismatch
 * between the two lists.
 */
#include "engine/physics/MeshCollider.h"

#include <cmath>
#include <utility>

namespace salvo {

ColliderShape MeshCollider::shape(Vector3 lossyScale) const {
    ColliderShape result = baseShape(ShapeKind::Mesh, lossyScale);
    result.scale = lossyScale;
    // The lists' sizes stand for their contents in the frame-to-frame comparison.
    result.halfExtents = {static_cast<float>(vertices_.size()), static_cast<float>(triangles_.size()), 0.f};
    return result;
}

// Returns the first problem found, and the order matters: the index check must pass before the
// area loop may use the indices to read vertices_.
const char* MeshCollider::fieldProblem() const {
    if (triangles_.empty() || triangles_.size() % 3 != 0) {
        return "its triangles must be a non-empty list of vertex indices, three per triangle";
    }
    for (const Vector3& v : vertices_) {
        if (!std::isfinite(v.x) || !std::isfinite(v.y) || !std::isfinite(v.z)) {
            return "its vertices must be finite points";
        }
    }
    // With 3 vertices the valid indices are 0 to 2. An empty vertex list fails here too, because
    // no index fits it.
    for (int index : triangles_) {
        if (index < 0 || static_cast<std::size_t>(index) >= vertices_.size()) {
            return "a triangle names a vertex the list does not have";
        }
    }
    // Triangles without area are left out of the mesh; a mesh of nothing but those has no surface.
    bool anySurface = false;
    for (std::size_t i = 0; i + 2 < triangles_.size() && !anySurface; i += 3) {
        const Vector3 a = vertices_[triangles_[i]];
        const Vector3 b = vertices_[triangles_[i + 1]];
        const Vector3 c = vertices_[triangles_[i + 2]];
        // The cross product's length is twice the triangle's area. Corners (0,0,0), (1,0,0),
        // (2,0,0) give 0, while moving the last to (0,1,0) gives 1. One triangle with an area is
        // enough, so the loop stops there.
        anySurface = Vector3::cross(b - a, c - a).sqrMagnitude() > 0.f;
    }
    if (!anySurface) {
        return "none of its triangles has an area";
    }
    return Collider::fieldProblem();
}

void MeshCollider::setVertices(List<Vector3> vertices) {
    vertices_ = std::move(vertices);
    shapeChanged();
}

void MeshCollider::setTriangles(List<int> triangles) {
    triangles_ = std::move(triangles);
    shapeChanged();
}

void MeshCollider::describe(TypeBuilder<MeshCollider>& type) {
    type.field("vertices", &MeshCollider::vertices_).field("triangles", &MeshCollider::triangles_);
}

}  // namespace salvo
