/*
 * Works out a capsule's scaled radius and height along its chosen axis, checks its fields, and
 * reports changes made by the setters through shapeChanged().
 */
#include "engine/physics/CapsuleCollider.h"

#include <algorithm>
#include <cmath>

namespace salvo {

ColliderShape CapsuleCollider::shape(Vector3 lossyScale) const {
    ColliderShape result = baseShape(ShapeKind::Capsule, lossyScale);
    const float scales[3] = {std::abs(lossyScale.x), std::abs(lossyScale.y), std::abs(lossyScale.z)};
    const float along = scales[direction_];
    // The modulo picks the other two axes. With direction 1 and scale (1, 2, 3), along is 2 and
    // across is max(3, 1) = 3, so radius 0.5 becomes 1.5 and height 2 becomes 4.
    const float across = std::max(scales[(direction_ + 1) % 3], scales[(direction_ + 2) % 3]);
    result.axis = direction_;
    result.radius = std::max(radius_ * across, MinShapeExtent);
    result.height = std::max(height_ * along, 2.f * result.radius);
    return result;
}

const char* CapsuleCollider::fieldProblem() const {
    // The negated comparison also rejects NaN, for which >= is false.
    if (!(radius_ >= 0.f) || !std::isfinite(radius_)) {
        return "its radius must be finite and not negative";
    }
    if (!(height_ >= 0.f) || !std::isfinite(height_)) {
        return "its height must be finite and not negative";
    }
    // shape() indexes its three scales with this value, so it must lie within 0 to 2.
    if (direction_ < 0 || direction_ > 2) {
        return "its direction must be 0 (X), 1 (Y) or 2 (Z)";
    }
    return Collider::fieldProblem();
}

void CapsuleCollider::setRadius(float radius) {
    radius_ = radius;
    shapeChanged();
}

void CapsuleCollider::setHeight(float height) {
    height_ = height;
    shapeChanged();
}

void CapsuleCollider::setDirection(int direction) {
    direction_ = direction;
    shapeChanged();
}

void CapsuleCollider::describe(TypeBuilder<CapsuleCollider>& type) {
    type.field("radius", &CapsuleCollider::radius_)
        .field("height", &CapsuleCollider::height_)
        .field("direction", &CapsuleCollider::direction_);
}

}  // namespace salvo
