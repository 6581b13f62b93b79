/*
 * Turns the box's edge lengths and its object's scale into the half extents of a collider shape,
 * and reports a new size through shapeChanged().
 */
#include "engine/physics/BoxCollider.h"

#include <algorithm>
#include <cmath>

namespace salvo {

ColliderShape BoxCollider::shape(Vector3 lossyScale) const {
    ColliderShape result = baseShape(ShapeKind::Box, lossyScale);
    const auto half = [](float edge, float scale) {
        // The absolute value lets a mirrored axis keep a positive extent: edge 2 at scale -3 gives
        // 3. A zero edge or scale ends at MinShapeExtent.
        return std::max(edge * std::abs(scale) * 0.5f, MinShapeExtent);
    };
    result.halfExtents = {half(size_.x, lossyScale.x), half(size_.y, lossyScale.y),
                          half(size_.z, lossyScale.z)};
    return result;
}

const char* BoxCollider::fieldProblem() const {
    if (!(size_.x >= 0.f && size_.y >= 0.f && size_.z >= 0.f) || !std::isfinite(size_.x) ||
        !std::isfinite(size_.y) || !std::isfinite(size_.z)) {
        return "its size must be finite and not negative";
    }
    return Collider::fieldProblem();
}

void BoxCollider::setSize(Vector3 size) {
    size_ = size;
    shapeChanged();
}

void BoxCollider::describe(TypeBuilder<BoxCollider>& type) {
    type.field("size", &BoxCollider::size_);
}

}  // namespace salvo
