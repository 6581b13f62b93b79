/*
 * Carries out a Rigidbody's operations on the Bullet body that PhysicsSystem holds for it.
 * Enabling and disabling add the component to that system and remove it, and every operation looks
 * the Bullet body up afresh, so no pointer is kept here. Arguments are checked for finiteness
 * first; the force calls then meet in push, which does nothing without a dynamic body. Velocities
 * differ: they are also stored in the component, and the getters fall back on that copy while
 * there is no Bullet body.
 */
#include "engine/physics/Rigidbody.h"

#include <cmath>

#include <btBulletDynamicsCommon.h>
#include <fmt/format.h>

#include "engine/physics/BulletMath.h"
#include "engine/physics/PhysicsSystem.h"
#include "engine/runtime/Engine.h"
#include "engine/scene/GameObject.h"

namespace salvo {

namespace {

// Null when the component is not placed, the engine has no PhysicsSystem, or the system has no
// body for it; callers must handle all three alike.
btRigidBody* bodyOf(const Rigidbody& rigidbody) {
    if (!rigidbody.placed()) {
        return nullptr;
    }
    const PhysicsSystem* physics = rigidbody.engine().system<PhysicsSystem>();
    return physics != nullptr ? physics->bulletBody(rigidbody) : nullptr;
}

}  // namespace

Vector3 Rigidbody::velocity() const {
    const btRigidBody* body = bodyOf(*this);
    return body != nullptr ? fromBullet(body->getLinearVelocity()) : velocity_;
}

void Rigidbody::setVelocity(Vector3 velocity) {
    if (!isFinite(velocity)) {
        reportBadArgument("setVelocity", "the velocity is not finite");
        return;
    }
    // Stored before the lookup, so a velocity set while no Bullet body exists is not lost.
    velocity_ = velocity;
    if (btRigidBody* body = bodyOf(*this); body != nullptr && !body->isStaticOrKinematicObject()) {
        body->setLinearVelocity(toBullet(velocity));
        // Bullet does not move a sleeping body, so a new velocity would have no effect without
        // waking it.
        body->activate(true);
    }
}

Vector3 Rigidbody::angularVelocity() const {
    const btRigidBody* body = bodyOf(*this);
    return body != nullptr ? fromBullet(body->getAngularVelocity()) : angularVelocity_;
}

void Rigidbody::setAngularVelocity(Vector3 velocity) {
    if (!isFinite(velocity)) {
        reportBadArgument("setAngularVelocity", "the angular velocity is not finite");
        return;
    }
    angularVelocity_ = velocity;
    if (btRigidBody* body = bodyOf(*this); body != nullptr && !body->isStaticOrKinematicObject()) {
        body->setAngularVelocity(toBullet(velocity));
        body->activate(true);
    }
}

void Rigidbody::addForce(Vector3 force, ForceMode mode) {
    if (!isFinite(force)) {
        reportBadArgument("addForce", "the force is not finite");
        return;
    }
    push(force, nullptr, mode);
}

void Rigidbody::addForceAtPosition(Vector3 force, Vector3 position, ForceMode mode) {
    if (!isFinite(force) || !isFinite(position)) {
        reportBadArgument("addForceAtPosition", "the force and the position must be finite");
        return;
    }
    push(force, &position, mode);
}

void Rigidbody::addExplosionForce(float power, Vector3 centre, float radius, float upwardsModifier,
                                  ForceMode mode) {
    if (!std::isfinite(power) || !isFinite(centre) || !std::isfinite(upwardsModifier)) {
        reportBadArgument("addExplosionForce", "the power, centre and upwards modifier must be finite");
        return;
    }
    // The negated comparison also turns away NaN, which fails every ordering test.
    if (!(radius >= 0.f) || !std::isfinite(radius)) {
        reportBadArgument("addExplosionForce", "the radius must be a finite number not below 0");
        return;
    }
    const btRigidBody* body = bodyOf(*this);
    if (body == nullptr) {
        return;
    }
    const Vector3 at = fromBullet(body->getCenterOfMassPosition());
    const float distance = Vector3::distance(at, centre);
    if (radius > 0.f && distance > radius) {
        return;
    }
    // With power 500, radius 10 and distance 4 the factor is 0.6 and the push 300; at exactly the
    // radius it is 0. Radius 0 is kept out of the division.
    const float falloff = radius > 0.f ? 1.f - distance / radius : 1.f;
    // Only the direction uses the lowered centre; range and falloff above are measured from the
    // real one.
    Vector3 direction = (at - (centre - Vector3::up() * upwardsModifier)).normalized();
    if (direction == Vector3::zero()) {
        direction = Vector3::up();
    }
    push(direction * (power * falloff), nullptr, mode);
}

void Rigidbody::push(Vector3 force, const Vector3* at, ForceMode mode) {
    btRigidBody* body = bodyOf(*this);
    if (body == nullptr || body->isStaticOrKinematicObject()) {
        return;
    }
    // Bullet stores the inverse mass, with 0 meaning immovable, hence the guard on the division.
    const btScalar mass = body->getInvMass() > 0 ? 1 / body->getInvMass() : 0;
    btVector3 amount = toBullet(force);
    if (mode == ForceMode::Acceleration || mode == ForceMode::VelocityChange) {
        // Bullet divides by mass when it applies the push, so multiplying first cancels it: an
        // acceleration of 3 on mass 2 is passed as 6 and comes out as 3.
        amount *= mass;
    }
    const bool impulse = mode == ForceMode::Impulse || mode == ForceMode::VelocityChange;
    if (at == nullptr) {
        impulse ? body->applyCentralImpulse(amount) : body->applyCentralForce(amount);
    } else {
        // Bullet takes the point of application relative to the centre of mass, in world axes, not
        // as a world point.
        const btVector3 lever = toBullet(*at) - body->getCenterOfMassPosition();
        impulse ? body->applyImpulse(amount, lever) : body->applyForce(amount, lever);
    }
    body->activate(true);
}

bool Rigidbody::isSleeping() const {
    const btRigidBody* body = bodyOf(*this);
    return body != nullptr && body->getActivationState() == ISLAND_SLEEPING;
}

void Rigidbody::wakeUp() {
    if (btRigidBody* body = bodyOf(*this)) {
        body->activate(true);
    }
}

// Silent for a component that is not placed, since both the log and the object's name are reached
// through its placement.
void Rigidbody::reportBadArgument(const char* operation, const char* what) const {
    if (placed()) {
        engine().log().error(fmt::format("Rigidbody.{} on '{}': {}", operation, gameObject().name(), what));
    }
}

void Rigidbody::onEnable() {
    if (auto* physics = engine().system<PhysicsSystem>()) {
        physics->add(*this);
    }
}

void Rigidbody::onDisable() {
    if (auto* physics = engine().system<PhysicsSystem>()) {
        physics->remove(*this);
    }
}

void Rigidbody::describe(TypeBuilder<Rigidbody>& type) {
    // Only the public settings are described; the stored velocities are not.
    type.field("mass", &Rigidbody::mass)
        .field("drag", &Rigidbody::drag)
        .field("angularDrag", &Rigidbody::angularDrag)
        .field("useGravity", &Rigidbody::useGravity)
        .field("isKinematic", &Rigidbody::isKinematic)
        .field("freezeRotation", &Rigidbody::freezeRotation)
        .field("bounciness", &Rigidbody::bounciness);
}

}  // namespace salvo
