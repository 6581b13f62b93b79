#include "engine/scene/Transform.h"

#include "engine/math/TransformMath.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/World.h"

namespace salvo {

namespace {

TransformValues worldValues(const Transform& t) {
    return {t.position(), t.rotation(), t.lossyScale()};
}

}  // namespace

const Transform* Transform::parentTransform() const {
    const GameObject* parent = owner_->world().object(owner_->parent_);
    return parent != nullptr ? &parent->transform() : nullptr;
}

Vector3 Transform::localEulerAngles() const {
    return rotation_.eulerAngles();
}

void Transform::setLocalEulerAngles(Vector3 degrees) {
    rotation_ = Quaternion::fromEuler(degrees);
}

Vector3 Transform::position() const {
    const Transform* parent = parentTransform();
    return parent != nullptr ? pointToWorld(worldValues(*parent), position_) : position_;
}

void Transform::setPosition(Vector3 position) {
    const Transform* parent = parentTransform();
    position_ = parent != nullptr ? pointToLocal(worldValues(*parent), position) : position;
}

Quaternion Transform::rotation() const {
    const Transform* parent = parentTransform();
    return parent != nullptr ? parent->rotation() * rotation_ : rotation_;
}

void Transform::setRotation(Quaternion rotation) {
    const Transform* parent = parentTransform();
    rotation_ = parent != nullptr ? parent->rotation().conjugate() * rotation : rotation;
}

Vector3 Transform::eulerAngles() const {
    return rotation().eulerAngles();
}

void Transform::setEulerAngles(Vector3 degrees) {
    setRotation(Quaternion::fromEuler(degrees));
}

Vector3 Transform::lossyScale() const {
    const Transform* parent = parentTransform();
    return parent != nullptr ? Vector3::scale(parent->lossyScale(), scale_) : scale_;
}

Vector3 Transform::forward() const {
    return forwardOf(rotation());
}
Vector3 Transform::right() const {
    return rightOf(rotation());
}
Vector3 Transform::up() const {
    return upOf(rotation());
}

void Transform::translate(Vector3 offset, Space space) {
    setPosition(position() + (space == Space::Self ? rotation() * offset : offset));
}

void Transform::rotate(Vector3 eulerDegrees, Space space) {
    const Quaternion turn = Quaternion::fromEuler(eulerDegrees);
    if (space == Space::Self) {
        rotation_ = rotation_ * turn;
    } else {
        setRotation(turn * rotation());
    }
}

void Transform::rotate(Vector3 axis, float degrees, Space space) {
    const Quaternion turn = Quaternion::angleAxis(degrees, axis);
    if (space == Space::Self) {
        rotation_ = rotation_ * turn;
    } else {
        setRotation(turn * rotation());
    }
}

void Transform::lookAt(Vector3 target, Vector3 worldUp) {
    const Vector3 direction = target - position();
    if (direction.sqrMagnitude() > 0.f) {
        setRotation(Quaternion::lookRotation(direction, worldUp));
    }
}

Vector3 Transform::transformPoint(Vector3 local) const {
    return pointToWorld(worldValues(*this), local);
}
Vector3 Transform::inverseTransformPoint(Vector3 world) const {
    return pointToLocal(worldValues(*this), world);
}
Vector3 Transform::transformDirection(Vector3 local) const {
    return rotation() * local;
}
Vector3 Transform::inverseTransformDirection(Vector3 world) const {
    return rotation().conjugate() * world;
}

}  // namespace salvo
