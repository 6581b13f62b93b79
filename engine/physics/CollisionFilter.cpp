/*
 * Answers Bullet's question whether two objects may pair by turning its broadphase proxies into
 * BulletProxy records and working through a series of refusals. shouldPair compares owners and
 * layers first, then walks up the scene for the body each side belongs to, and looks at ignored
 * collider pairs last. The layer matrix and the ignored set are the state behind these answers.
 * Changing them here does nothing to the pairs Bullet already holds.
 */
#include "engine/physics/CollisionFilter.h"

#include "engine/scene/GameObject.h"
#include "engine/scene/World.h"

namespace salvo {

namespace {

bool isTrigger(const BulletProxy& proxy) {
    return proxy.collider != nullptr && proxy.collider->shape.trigger;
}

bool isDynamicBody(const BulletProxy& proxy) {
    return proxy.collider == nullptr && proxy.owner->dynamic();
}

}  // namespace

CollisionFilter::CollisionFilter(const World& world, EntryLookup lookup)
    : world_(world), lookup_(std::move(lookup)) {
    matrix_.fill(AllLayers);
}

bool CollisionFilter::needBroadphaseCollision(btBroadphaseProxy* proxy0, btBroadphaseProxy* proxy1) const {
    const BulletProxy* a = proxyOf(static_cast<const btCollisionObject*>(proxy0->m_clientObject));
    const BulletProxy* b = proxyOf(static_cast<const btCollisionObject*>(proxy1->m_clientObject));
    // Objects that are not ours (none today) pair as Bullet would.
    if (a == nullptr || b == nullptr) {
        return true;
    }
    return shouldPair(*a, *b);
}

bool CollisionFilter::shouldPair(const BulletProxy& a, const BulletProxy& b) const {
    if (a.owner == b.owner || !layersCollide(a.owner->layer, b.owner->layer)) {
        return false;
    }
    // A trigger or mesh on a child object has its own Bullet object and a different owner, so the
    // owner test above does not catch it. Comparing roots keeps it from pairing with the body it
    // hangs under.
    const ObjectEntry* rootA = bodyRoot(*a.owner);
    const ObjectEntry* rootB = bodyRoot(*b.owner);
    // Colliders under one rigid body are parts of the same thing.
    if (rootA != nullptr && rootA == rootB) {
        return false;
    }
    // A kinematic body against a solid static wall is neither moving nor sensed, so the pair is
    // refused. If the wall is a trigger, the body's root makes the pair sensed and it goes
    // through.
    const bool moving = isDynamicBody(a) || isDynamicBody(b);
    const bool sensed = (isTrigger(a) || isTrigger(b)) && (rootA != nullptr || rootB != nullptr);
    if (!moving && !sensed) {
        return false;
    }
    return ignored_.empty() || !everyPairIgnored(a, b);
}

bool CollisionFilter::everyPairIgnored(const BulletProxy& a, const BulletProxy& b) const {
    const auto collidersOf = [](const BulletProxy& proxy) {
        return proxy.collider != nullptr ? std::vector<const ColliderEntry*>{proxy.collider}
                                         : std::vector<const ColliderEntry*>(proxy.owner->children.begin(),
                                                                             proxy.owner->children.end());
    };
    const auto left = collidersOf(a);
    const auto right = collidersOf(b);
    // With an empty side the loops below would find no exception and return true, refusing the
    // pair as ignored.
    if (left.empty() || right.empty()) {
        return false;
    }
    // A body with two child colliders is refused only when both are ignored against the other
    // side; one remaining pair keeps the whole body paired.
    for (const ColliderEntry* x : left) {
        for (const ColliderEntry* y : right) {
            if (!ignored(x->id, y->id)) {
                return false;
            }
        }
    }
    return true;
}

const ObjectEntry* CollisionFilter::bodyRoot(const ObjectEntry& entry) const {
    if (!entry.rigidbody.empty()) {
        return &entry;
    }
    const GameObject* object = world_.object(entry.id);
    for (ObjectRef parent = object != nullptr ? object->parent() : ObjectRef(); parent;
         parent = parent->parent()) {
        const ObjectEntry* found = lookup_(parent.id());
        if (found != nullptr && !found->rigidbody.empty()) {
            return found;
        }
    }
    return nullptr;
}

void CollisionFilter::setLayerCollision(int layerA, int layerB, bool collide) {
    if (collide) {
        // Both rows are written because layersCollide reads only the row of its first argument.
        // For layers 3 and 5, row 3 gets bit 0x20 and row 5 gets bit 0x08.
        matrix_[static_cast<std::size_t>(layerA)] |= layerBit(layerB);
        matrix_[static_cast<std::size_t>(layerB)] |= layerBit(layerA);
    } else {
        matrix_[static_cast<std::size_t>(layerA)] &= ~layerBit(layerB);
        matrix_[static_cast<std::size_t>(layerB)] &= ~layerBit(layerA);
    }
}

bool CollisionFilter::layersCollide(int layerA, int layerB) const {
    return (matrix_[static_cast<std::size_t>(layerA)] & layerBit(layerB)) != 0;
}

void CollisionFilter::setIgnored(ComponentId a, ComponentId b, bool ignore) {
    if (ignore) {
        ignored_.insert(ColliderPair::of(a, b));
    } else {
        ignored_.erase(ColliderPair::of(a, b));
    }
}

bool CollisionFilter::ignored(ComponentId a, ComponentId b) const {
    return ignored_.contains(ColliderPair::of(a, b));
}

void CollisionFilter::forget(ComponentId collider) {
    std::erase_if(ignored_, [collider](const ColliderPair& pair) { return pair.involves(collider); });
}

}  // namespace salvo
