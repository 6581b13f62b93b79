/*
 * Holds what the collider kinds share: the trigger flag, the center and the link to the physics
 * system. Enabling adds the collider there, disabling removes it and destruction makes the system
 * forget it, while setters announce changes in between; without a physics system these calls do
 * nothing.
 */
#include "engine/physics/Collider.h"

#include <cmath>

#include "engine/physics/PhysicsSystem.h"
#include "engine/physics/Rigidbody.h"
#include "engine/runtime/Engine.h"
#include "engine/scene/GameObject.h"

namespace salvo {

ColliderShape Collider::shape(Vector3 lossyScale) const {
    return baseShape(ShapeKind::None, lossyScale);
}

const char* Collider::fieldProblem() const {
    if (!std::isfinite(center_.x) || !std::isfinite(center_.y) || !std::isfinite(center_.z)) {
        return "its center is not a finite point";
    }
    return nullptr;
}

ColliderShape Collider::baseShape(ShapeKind kind, Vector3 lossyScale) const {
    ColliderShape result;
    result.kind = kind;
    // The scale keeps its sign here, so a mirrored object mirrors the offset: x 1 at scale -2
    // gives -2.
    result.center = Vector3::scale(center_, lossyScale);
    result.trigger = isTrigger_;
    return result;
}

void Collider::setTrigger(bool trigger) {
    isTrigger_ = trigger;
    shapeChanged();
}

void Collider::setCenter(Vector3 center) {
    center_ = center;
    shapeChanged();
}

void Collider::shapeChanged() const {
    // On a collider not yet placed, a setter just stores its value; engine() is not reached.
    if (!placed()) {
        return;
    }
    if (auto* physics = engine().system<PhysicsSystem>()) {
        physics->changed(*this);
    }
}

Ref<Rigidbody> Collider::attachedRigidbody() const {
    // Looks on the collider's own object, not on its parents.
    return gameObject().getComponent<Rigidbody>();
}

void Collider::onEnable() {
    if (auto* physics = engine().system<PhysicsSystem>()) {
        physics->add(*this);
    }
}

void Collider::onDisable() {
    if (auto* physics = engine().system<PhysicsSystem>()) {
        physics->remove(*this);
    }
}

void Collider::onDestroy() {
    if (auto* physics = engine().system<PhysicsSystem>()) {
        physics->forget(*this);
    }
}

void Collider::describe(TypeBuilder<Collider>& type) {
    type.field("isTrigger", &Collider::isTrigger_).field("center", &Collider::center_);
}

}  // namespace salvo
