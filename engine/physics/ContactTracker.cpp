/*
 * Turns Bullet's contact points into a list of collider pairs that have just begun to touch.
 * collect runs after each simulation step and gathers the frame's pairs in current_, and
 * finishFrame compares them with touching_, the pairs of the frame before. At least one collect
 * must come before each finishFrame, or pairs still in contact are forgotten and reported again
 * later.
 */
#include "engine/physics/ContactTracker.h"

#include <algorithm>

#include "engine/physics/PhysicsEntries.h"

namespace salvo {

void ContactTracker::collect(btDispatcher& dispatcher) {
    const int manifolds = dispatcher.getNumManifolds();
    for (int i = 0; i < manifolds; ++i) {
        const btPersistentManifold* manifold = dispatcher.getManifoldByIndexInternal(i);
        const int points = manifold->getNumContacts();
        if (points == 0) {
            continue;
        }
        const BulletProxy* a = proxyOf(manifold->getBody0());
        const BulletProxy* b = proxyOf(manifold->getBody1());
        if (a == nullptr || b == nullptr) {
            continue;
        }
        // One manifold between two bodies can hold points of several child colliders, so each
        // point is resolved to its own pair.
        for (int j = 0; j < points; ++j) {
            const btManifoldPoint& point = manifold->getContactPoint(j);
            const ColliderEntry* x = colliderAt(*a, point.m_index0);
            const ColliderEntry* y = colliderAt(*b, point.m_index1);
            if (x == nullptr || y == nullptr || x->owner == y->owner) {
                continue;
            }
            const bool trigger = x->shape.trigger || y->shape.trigger;
            const ColliderPair pair = ColliderPair::of(x->id, y->id);
            if (current_.contains(pair)) {
                continue;
            }
            const btScalar reach = trigger ? btScalar(0) : ContactSlop;
            // A solid pair at distance 0.02 does not start touching, since that is beyond 0.01,
            // but a pair already in touching_ stays.
            if (point.getDistance() > reach && !touching_.contains(pair)) {
                continue;
            }
            current_.insert(pair);
            currentOrder_.push_back({pair, trigger});
        }
    }
}

std::vector<ContactStart> ContactTracker::finishFrame() {
    std::vector<ContactStart> started;
    for (const ContactStart& contact : currentOrder_) {
        if (!touching_.contains(contact.pair)) {
            started.push_back(contact);
        }
    }
    touching_ = std::move(current_);
    current_.clear();
    currentOrder_.clear();
    return started;
}

void ContactTracker::forget(ComponentId collider) {
    std::erase_if(touching_, [collider](const ColliderPair& pair) { return pair.involves(collider); });
    std::erase_if(current_, [collider](const ColliderPair& pair) { return pair.involves(collider); });
    // Without this, finishFrame would still report a start for the collider that left.
    std::erase_if(currentOrder_, [collider](const ContactStart& c) { return c.pair.involves(collider); });
}

}  // namespace salvo
