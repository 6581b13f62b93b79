#pragma once
// A body that physics moves: it falls under gravity, is pushed by forces, explosions and collisions, and
// its motion is written back to its object's transform after each physics step. Kinematic bodies are
// moved by code through their transform; they push dynamic bodies and let triggers see them, but nothing
// pushes them. The body's shape is made of the non-trigger colliders on its own object (not its
// children's, which stay separate pieces that follow their objects); its origin and centre of mass are
// the object's origin.
//
// Forces follow the common engine's modes: Force and Acceleration act over the next physics step (mass
// counted, or not), Impulse and VelocityChange change the velocity at once.

#include "engine/math/Vector3.h"
#include "engine/scene/Behaviour.h"
#include "engine/scene/TypeBuilder.h"

namespace salvo {

enum class ForceMode { Force, Acceleration, Impulse, VelocityChange };

class Rigidbody : public Behaviour {
  public:
    float mass = 1.f;           // kilograms, more than 0
    float drag = 0.f;           // velocity lost per second: v *= 1 / (1 + drag * step) each physics step
    float angularDrag = 0.05f;  // the same for spin
    bool useGravity = true;
    bool isKinematic = false;
    bool freezeRotation = false;  // physics never turns the body
    // How much of its speed into a surface the body keeps coming off it: 0 (default) stops dead, 1 keeps
    // all of it. Scenery passes the body's value on unchanged; where two bodies meet, the two multiply.
    // Outside 0 to 1 is one error line when the body joins, and the nearest end is used.
    float bounciness = 0.f;

    // Metres per second; a body not in the physics world keeps what it is given until it joins.
    Vector3 velocity() const;
    void setVelocity(Vector3 velocity);
    // Radians per second about each world axis.
    Vector3 angularVelocity() const;
    void setAngularVelocity(Vector3 velocity);

    void addForce(Vector3 force, ForceMode mode = ForceMode::Force);
    // At a world point: pushes and turns the body.
    void addForceAtPosition(Vector3 force, Vector3 position, ForceMode mode = ForceMode::Force);
    // The push of a blast at `centre` reaching `radius` metres (0: any distance, no falloff). With d the
    // distance from the centre to the body's origin, the force is
    //     power * (1 - d / radius) along the unit vector from (centre - up * upwardsModifier) to the body,
    // nothing beyond the radius, and straight up when the body sits on that shifted centre. It acts at the
    // body's origin, in the given mode (Force by default, as in the common engine: over one physics step).
    void addExplosionForce(float power, Vector3 centre, float radius, float upwardsModifier = 0.f,
                           ForceMode mode = ForceMode::Force);

    // Whether physics has put the body to rest (it wakes when touched, pushed or moved).
    bool isSleeping() const;
    void wakeUp();

    void onEnable() override;
    void onDisable() override;

    static void describe(TypeBuilder<Rigidbody>& type);

  private:
    friend class PhysicsSystem;  // hands the velocities over when the body joins or leaves the world

    // Applies a checked force; `at` is a world point, or null for the body's origin.
    void push(Vector3 force, const Vector3* at, ForceMode mode);
    void reportBadArgument(const char* operation, const char* what) const;

    Vector3 velocity_;
    Vector3 angularVelocity_;
};

}  // namespace salvo
