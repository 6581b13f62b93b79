#pragma once
// What a physics query hit: the object and collider, the rigid body if the object has one, where the hit
// is, the surface normal there and how far along the query it lies.

#include "engine/handle/Ref.h"
#include "engine/math/Vector3.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"

namespace salvo {

struct RaycastHit {
    ObjectRef object;
    Ref<Collider> collider;
    Ref<Rigidbody> rigidbody;  // empty for static scenery
    Vector3 point;
    Vector3 normal;        // unit length, pointing out of the surface that was hit
    float distance = 0.f;  // from the query's origin, in metres (for a sphere cast: how far the sphere went)
};

}  // namespace salvo
