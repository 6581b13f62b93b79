#pragma once
// Where a scene object is: local position, rotation and scale, with world values derived through the
// parent chain. Conventions: +X right, +Y up, +Z forward (left-handed); Euler angles in degrees applied
// Z, then X, then Y.

#include "engine/math/Quaternion.h"
#include "engine/math/Vector3.h"

namespace salvo {

class GameObject;

enum class Space { Self, World };

class Transform {
  public:
    explicit Transform(GameObject& owner) : owner_(&owner) {}
    Transform(const Transform&) = delete;
    Transform& operator=(const Transform&) = delete;

    Vector3 localPosition() const { return position_; }
    void setLocalPosition(Vector3 position) { position_ = position; }
    Quaternion localRotation() const { return rotation_; }
    void setLocalRotation(Quaternion rotation) { rotation_ = rotation; }
    Vector3 localEulerAngles() const;
    void setLocalEulerAngles(Vector3 degrees);
    Vector3 localScale() const { return scale_; }
    void setLocalScale(Vector3 scale) { scale_ = scale; }

    Vector3 position() const;
    void setPosition(Vector3 position);
    Quaternion rotation() const;
    void setRotation(Quaternion rotation);
    Vector3 eulerAngles() const;
    void setEulerAngles(Vector3 degrees);
    // World scale as the product of the chain's scales (exact without rotation between them).
    Vector3 lossyScale() const;

    Vector3 forward() const;
    Vector3 right() const;
    Vector3 up() const;

    void translate(Vector3 offset, Space space = Space::Self);
    void rotate(Vector3 eulerDegrees, Space space = Space::Self);
    void rotate(Vector3 axis, float degrees, Space space = Space::Self);
    void lookAt(Vector3 target, Vector3 worldUp = Vector3{0.f, 1.f, 0.f});

    Vector3 transformPoint(Vector3 local) const;
    Vector3 inverseTransformPoint(Vector3 world) const;
    Vector3 transformDirection(Vector3 local) const;
    Vector3 inverseTransformDirection(Vector3 world) const;

    GameObject& gameObject() const { return *owner_; }

  private:
    friend class World;
    const Transform* parentTransform() const;

    GameObject* owner_;
    Vector3 position_{0.f, 0.f, 0.f};
    Quaternion rotation_ = Quaternion::identity();
    Vector3 scale_{1.f, 1.f, 1.f};
};

}  // namespace salvo
