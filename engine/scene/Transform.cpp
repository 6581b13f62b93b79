/*
 * Turns local pose changes into world values and back. The setters for world values convert
 * through the parent and end in the local setters, which store the value and mark the subtree
 * stale; reads go through world(), which refreshes on demand. New code that writes a local field
 * directly must call markStale itself, or readers keep the old world pose.
 */
#include "engine/scene/Transform.h"

#include "engine/math/TransformMath.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/World.h"

namespace salvo {

// Looked up by id at each call. Null means a root, whose local values are its world values.
const Transform* Transform::parentTransform() const {
    const GameObject* parent = owner_->world().object(owner_->parent_);
    return parent != nullptr ? &parent->transform() : nullptr;
}

// Each value exactly as a walk up the chain computes it: position = pointToWorld(parent's world values,
// local position), rotation = parent's rotation * local rotation, scale = parent's scale * local scale.
// The parent refreshes first, so the recursion climbs only as far as the stale part of the chain.
void Transform::refresh() const {
    if (const Transform* parent = parentTransform()) {
        const TransformValues& above = parent->world();
        world_ = {pointToWorld(above, position_), above.rotation * rotation_,
                  Vector3::scale(above.scale, scale_)};
    } else {
        world_ = {position_, rotation_, scale_};
    }
    stale_ = false;
}

// Only a fresh transform can have fresh descendants (a refresh refreshes the chain above first), so the
// walk down ends at any transform already stale.
void Transform::markStale() {
    if (stale_) {
        return;
    }
    // Set before the watcher is told, so that a watcher reading the pose at once gets the new
    // values and not the kept ones.
    stale_ = true;
    owner_->tellWatcher();
    const World& world = owner_->world();
    for (ObjectId child : owner_->children_) {
        if (GameObject* below = world.object(child)) {
            below->transform_.markStale();
        }
    }
}

void Transform::setLocalPosition(Vector3 position) {
    position_ = position;
    markStale();
}

void Transform::setLocalRotation(Quaternion rotation) {
    rotation_ = rotation;
    markStale();
}

void Transform::setLocalScale(Vector3 scale) {
    scale_ = scale;
    markStale();
}

Vector3 Transform::localEulerAngles() const {
    return rotation_.eulerAngles();
}

void Transform::setLocalEulerAngles(Vector3 degrees) {
    setLocalRotation(Quaternion::fromEuler(degrees));
}

void Transform::setPosition(Vector3 position) {
    const Transform* parent = parentTransform();
    // Under an unrotated, unscaled parent at x = 10, a world x of 12 is stored as a local x of 2.
    setLocalPosition(parent != nullptr ? pointToLocal(parent->world(), position) : position);
}

void Transform::setRotation(Quaternion rotation) {
    const Transform* parent = parentTransform();
    // World rotation is parent * local, so the parent's part is undone on the left. The conjugate
    // is the inverse only for a unit quaternion.
    setLocalRotation(parent != nullptr ? parent->rotation().conjugate() * rotation : rotation);
}

Vector3 Transform::eulerAngles() const {
    return rotation().eulerAngles();
}

void Transform::setEulerAngles(Vector3 degrees) {
    setRotation(Quaternion::fromEuler(degrees));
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
    // A Self offset is turned but not scaled, so its length is in world units.
    setPosition(position() + (space == Space::Self ? rotation() * offset : offset));
}

void Transform::rotate(Vector3 eulerDegrees, Space space) {
    const Quaternion turn = Quaternion::fromEuler(eulerDegrees);
    if (space == Space::Self) {
        // Multiplied on the right, the turn is about the object's own axes; on the left, as below,
        // about the world's.
        setLocalRotation(rotation_ * turn);
    } else {
        setRotation(turn * rotation());
    }
}

void Transform::rotate(Vector3 axis, float degrees, Space space) {
    const Quaternion turn = Quaternion::angleAxis(degrees, axis);
    if (space == Space::Self) {
        setLocalRotation(rotation_ * turn);
    } else {
        setRotation(turn * rotation());
    }
}

void Transform::lookAt(Vector3 target, Vector3 worldUp) {
    const Vector3 direction = target - position();
    // A target at the object's own position gives no direction, so the rotation is left as it is.
    if (direction.sqrMagnitude() > 0.f) {
        setRotation(Quaternion::lookRotation(direction, worldUp));
    }
}

Vector3 Transform::transformPoint(Vector3 local) const {
    return pointToWorld(world(), local);
}
Vector3 Transform::inverseTransformPoint(Vector3 point) const {
    return pointToLocal(world(), point);
}
Vector3 Transform::transformDirection(Vector3 local) const {
    // Position and scale play no part, so a direction keeps its length.
    return rotation() * local;
}
Vector3 Transform::inverseTransformDirection(Vector3 world) const {
    return rotation().conjugate() * world;
}

}  // namespace salvo
