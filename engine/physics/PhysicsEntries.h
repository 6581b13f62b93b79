#pragma once
// The physics system's records of what it put into Bullet: one entry per scene object with colliders or
// a rigid body, one per collider. Internal to the physics folder.
//
// Every collider of a static object, every trigger and every mesh has a Bullet collision object of its
// own. The non-trigger colliders on an object with a Rigidbody are the children of that body's compound
// shape instead. Each Bullet object's user pointer is the BulletProxy that says which it is.

#include <bit>
#include <cstdint>
#include <memory>
#include <vector>

#include <btBulletDynamicsCommon.h>

#include "engine/handle/Ids.h"
#include "engine/math/Quaternion.h"
#include "engine/math/Vector3.h"
#include "engine/physics/ColliderShape.h"
#include "engine/physics/ShapeBuilder.h"

namespace salvo {

struct ObjectEntry;
struct ColliderEntry;

struct BulletProxy {
    ObjectEntry* owner = nullptr;
    ColliderEntry* collider = nullptr;  // null for a rigid body (its colliders are the compound's children)
};

struct ColliderEntry {
    ComponentId id;
    ObjectEntry* owner = nullptr;
    bool mesh = false;    // a MeshCollider: its lists are checked when it is built, not every step
    ColliderShape shape;  // as last built
    const char* reportedProblem = nullptr;
    BuiltShape built;
    std::unique_ptr<btCollisionObject> object;  // a collider of its own; null as a body's child
    BulletProxy proxy;
    int child = -1;  // index in the owner's compound

    bool inBullet() const { return object != nullptr || child >= 0; }
};

// The values of a Rigidbody as they were given to Bullet; a change rebuilds the body.
struct BodySettings {
    float mass = 1.f;
    float drag = 0.f;
    float angularDrag = 0.f;
    bool useGravity = true;
    bool kinematic = false;
    bool freezeRotation = false;
    float bounciness = 0.f;

    // Bit for bit, so that a value that is not a number still compares equal to itself.
    friend bool operator==(const BodySettings& a, const BodySettings& b) {
        const auto bits = [](float v) { return std::bit_cast<std::uint32_t>(v); };
        return bits(a.mass) == bits(b.mass) && bits(a.drag) == bits(b.drag) &&
               bits(a.angularDrag) == bits(b.angularDrag) && a.useGravity == b.useGravity &&
               a.kinematic == b.kinematic && a.freezeRotation == b.freezeRotation &&
               bits(a.bounciness) == bits(b.bounciness);
    }
};

struct ObjectEntry {
    ObjectId id;
    std::uint64_t order = 0;  // when the object joined: entries are synced in this order
    int layer = 0;
    bool dirty = true;                                      // to be (re)built before the next step
    bool queued = false;                                    // waiting in the list of entries to sync
    bool poseReported = false;                              // a non-finite pose was logged
    std::vector<std::unique_ptr<ColliderEntry>> colliders;  // in the order they were enabled

    ComponentId rigidbody;  // empty: the object is static scenery
    BodySettings settings;
    std::unique_ptr<btCompoundShape> compound;
    std::unique_ptr<btRigidBody> body;
    std::vector<ColliderEntry*> children;  // by compound child index
    BulletProxy bodyProxy;

    // The object's pose as last given to Bullet or taken from it.
    Vector3 position;
    Quaternion rotation;
    Vector3 scale{1.f, 1.f, 1.f};
    // A dynamic body's transform as Bullet last left it, to skip writing back bodies that did not move.
    btTransform bodyTransform = btTransform::getIdentity();

    bool dynamic() const { return body != nullptr && !settings.kinematic; }
};

// The collider a Bullet object and child index stand for, or null.
inline ColliderEntry* colliderAt(const BulletProxy& proxy, int child) {
    if (proxy.collider != nullptr) {
        return proxy.collider;
    }
    const auto& children = proxy.owner->children;
    if (children.empty()) {
        return nullptr;
    }
    // A compound reports its child's index; anything else means its only child.
    return child >= 0 && static_cast<std::size_t>(child) < children.size()
               ? children[static_cast<std::size_t>(child)]
               : children.front();
}

inline const BulletProxy* proxyOf(const btCollisionObject* object) {
    return object != nullptr ? static_cast<const BulletProxy*>(object->getUserPointer()) : nullptr;
}

}  // namespace salvo
