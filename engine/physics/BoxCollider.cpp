#include "engine/physics/BoxCollider.h"

#include <algorithm>
#include <cmath>

namespace salvo {

ColliderShape BoxCollider::shape(Vector3 lossyScale) const {
    ColliderShape result = baseShape(ShapeKind::Box, lossyScale);
    const auto half = [](float edge, float scale) {
        return std::max(edge * std::abs(scale) * 0.5f, MinShapeExtent);
    };
    result.halfExtents = {half(size.x, lossyScale.x), half(size.y, lossyScale.y), half(size.z, lossyScale.z)};
    return result;
}

const char* BoxCollider::fieldProblem() const {
    if (!(size.x >= 0.f && size.y >= 0.f && size.z >= 0.f) || !std::isfinite(size.x) ||
        !std::isfinite(size.y) || !std::isfinite(size.z)) {
        return "its size must be finite and not negative";
    }
    return Collider::fieldProblem();
}

void BoxCollider::describe(TypeBuilder<BoxCollider>& type) {
    type.field("size", &BoxCollider::size);
}

}  // namespace salvo
