#include "engine/physics/CapsuleCollider.h"

#include <algorithm>
#include <cmath>

namespace salvo {

ColliderShape CapsuleCollider::shape(Vector3 lossyScale) const {
    ColliderShape result = baseShape(ShapeKind::Capsule, lossyScale);
    const float scales[3] = {std::abs(lossyScale.x), std::abs(lossyScale.y), std::abs(lossyScale.z)};
    const float along = scales[direction];
    const float across = std::max(scales[(direction + 1) % 3], scales[(direction + 2) % 3]);
    result.axis = direction;
    result.radius = std::max(radius * across, MinShapeExtent);
    result.height = std::max(height * along, 2.f * result.radius);
    return result;
}

const char* CapsuleCollider::fieldProblem() const {
    if (!(radius >= 0.f) || !std::isfinite(radius)) {
        return "its radius must be finite and not negative";
    }
    if (!(height >= 0.f) || !std::isfinite(height)) {
        return "its height must be finite and not negative";
    }
    if (direction < 0 || direction > 2) {
        return "its direction must be 0 (X), 1 (Y) or 2 (Z)";
    }
    return Collider::fieldProblem();
}

void CapsuleCollider::describe(TypeBuilder<CapsuleCollider>& type) {
    type.field("radius", &CapsuleCollider::radius)
        .field("height", &CapsuleCollider::height)
        .field("direction", &CapsuleCollider::direction);
}

}  // namespace salvo
