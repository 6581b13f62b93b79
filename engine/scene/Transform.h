#pragma once
// Where a scene object is: local position, rotation and scale, with world values derived through the
// parent chain. Conventions: +X right, +Y up, +Z forward (left-handed); Euler angles in degrees applied
// Z, then X, then Y.
//
// The world values are kept once worked out. A change of the local values or of the parent marks the
// transform and its whole subtree stale; a read of a stale transform works them out again from the
// nearest ancestor that is not, with the very arithmetic of a walk up the chain, so a cached read equals
// a fresh one bit for bit. Stale marks stop at a transform already stale: below it everything is too.

#include "engine/math/Quaternion.h"
#include "engine/math/TransformMath.h"
#include "engine/math/Vector3.h"

namespace salvo {

class GameObject;

enum class Space { Self, World };

// Hears when a watched object's world pose or scale goes stale (it, an ancestor or its parent changed),
// when its layer changes, and when it is destroyed. A pose is reported stale once; until the world values
// are read again, further changes say nothing more, so a watcher reads them when it takes the report.
// The physics system watches the objects it holds colliders or bodies of.
class ObjectWatcher {
  public:
    virtual void objectChanged(GameObject& object) = 0;

  protected:
    ObjectWatcher() = default;
    ObjectWatcher(const ObjectWatcher&) = default;
    ObjectWatcher& operator=(const ObjectWatcher&) = default;
    ~ObjectWatcher() = default;
};

class Transform {
  public:
    explicit Transform(GameObject& owner) : owner_(&owner) {}
    Transform(const Transform&) = delete;
    Transform& operator=(const Transform&) = delete;

    Vector3 localPosition() const { return position_; }
    void setLocalPosition(Vector3 position);
    Quaternion localRotation() const { return rotation_; }
    void setLocalRotation(Quaternion rotation);
    Vector3 localEulerAngles() const;
    void setLocalEulerAngles(Vector3 degrees);
    Vector3 localScale() const { return scale_; }
    void setLocalScale(Vector3 scale);

    Vector3 position() const { return world().position; }
    void setPosition(Vector3 position);
    Quaternion rotation() const { return world().rotation; }
    void setRotation(Quaternion rotation);
    Vector3 eulerAngles() const;
    void setEulerAngles(Vector3 degrees);
    // World scale as the product of the chain's scales (exact without rotation between them).
    Vector3 lossyScale() const { return world().scale; }

    Vector3 forward() const;
    Vector3 right() const;
    Vector3 up() const;

    void translate(Vector3 offset, Space space = Space::Self);
    void rotate(Vector3 eulerDegrees, Space space = Space::Self);
    void rotate(Vector3 axis, float degrees, Space space = Space::Self);
    void lookAt(Vector3 target, Vector3 worldUp = Vector3{0.f, 1.f, 0.f});

    Vector3 transformPoint(Vector3 local) const;
    Vector3 inverseTransformPoint(Vector3 point) const;
    Vector3 transformDirection(Vector3 local) const;
    Vector3 inverseTransformDirection(Vector3 world) const;

    GameObject& gameObject() const { return *owner_; }

  private:
    friend class World;
    friend class GameObject;

    const Transform* parentTransform() const;
    // World position, rotation and lossy scale, worked out again if stale.
    const TransformValues& world() const {
        if (stale_) {
            refresh();
        }
        return world_;
    }
    void refresh() const;
    // The local values or the parent changed: this transform and its subtree are stale.
    void markStale();

    GameObject* owner_;
    Vector3 position_{0.f, 0.f, 0.f};
    Quaternion rotation_ = Quaternion::identity();
    Vector3 scale_{1.f, 1.f, 1.f};
    mutable TransformValues world_;
    mutable bool stale_ = true;
};

}  // namespace salvo
