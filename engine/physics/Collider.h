#pragma once
// The base of every collider: a shape on a scene object that physics queries hit and that collides with
// rigid bodies, or, as a trigger, reports what enters it. Registered as "Collider" so that designer fields
// and lookups can name any collider; a plain Collider has no shape and takes no part in physics.
//
// A collider without a Rigidbody on its object is static scenery: it follows its object's transform at
// each physics step but never moves by physics. Two pieces of static scenery raise no hooks between them:
// a trigger reports an entry only when one of the two colliders belongs to an object with a Rigidbody
// (kinematic or not) or to a child of one, and a collision hook needs a non-kinematic Rigidbody on one side.
// Give a character moved by code a kinematic Rigidbody so that triggers see it, and a platform moved by
// code one too, so that bodies resting on it wake when it moves.
//
// The shape fields are set through their setters, which tell the physics system: the change takes effect
// at the next physics step. (Scene files and copies fill them in before the collider is enabled.)

#include "engine/physics/ColliderShape.h"
#include "engine/scene/Behaviour.h"
#include "engine/scene/TypeBuilder.h"

namespace salvo {

class Rigidbody;

class Collider : public Behaviour {
  public:
    bool isTrigger() const { return isTrigger_; }
    void setTrigger(bool trigger);
    // Offset of the shape from the object's origin, in the object's own axes.
    Vector3 center() const { return center_; }
    void setCenter(Vector3 center);

    // The shape with the object's world scale applied; kind None when there is none. Only called when
    // fieldProblem() finds nothing wrong.
    virtual ColliderShape shape(Vector3 lossyScale) const;
    // What is wrong with the designer's values (a negative size, a bad index), or null when nothing is.
    virtual const char* fieldProblem() const;

    // The Rigidbody on this collider's object, if it has one.
    Ref<Rigidbody> attachedRigidbody() const;

    void onEnable() override;
    void onDisable() override;
    void onDestroy() override;

    static void describe(TypeBuilder<Collider>& type);

  protected:
    // The center with the object's scale applied, and the trigger flag: what every shape starts from.
    ColliderShape baseShape(ShapeKind kind, Vector3 lossyScale) const;
    // A shape field was set: the physics system looks at the collider again at its next step.
    void shapeChanged() const;

  private:
    bool isTrigger_ = false;
    Vector3 center_;
};

}  // namespace salvo
