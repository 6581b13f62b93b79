/*
 * Derives a sphere's world-size shape from its local radius and the object's scale, and checks and
 * registers that radius as a designer field.
 */
#include "engine/physics/SphereCollider.h"

#include <algorithm>
#include <cmath>

namespace salvo {

ColliderShape SphereCollider::shape(Vector3 lossyScale) const {
    ColliderShape result = baseShape(ShapeKind::Sphere, lossyScale);
    // Absolute values let a mirrored axis count by its size: radius 0.5 under scale (1, -3, 2)
    // gives 1.5.
    const float scale = std::max({std::abs(lossyScale.x), std::abs(lossyScale.y), std::abs(lossyScale.z)});
    result.radius = std::max(radius_ * scale, MinShapeExtent);
    return result;
}

const char* SphereCollider::fieldProblem() const {
    // The negated comparison also catches NaN, for which every ordering test is false.
    if (!(radius_ >= 0.f) || !std::isfinite(radius_)) {
        return "its radius must be finite and not negative";
    }
    return Collider::fieldProblem();
}

void SphereCollider::setRadius(float radius) {
    radius_ = radius;
    shapeChanged();
}

void SphereCollider::describe(TypeBuilder<SphereCollider>& type) {
    type.field("radius", &SphereCollider::radius_);
}

}  // namespace salvo
