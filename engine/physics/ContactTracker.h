#pragma once
// Follows which pairs of colliders touch from one physics step to the next, so that a trigger entry or a
// collision is reported once when it starts, and again only after the pair has come apart.
//
// A trigger pair starts touching when Bullet finds a point where the shapes overlap (distance <= 0); a
// solid pair when a contact point comes within ContactSlop. Either stays touching for as long as Bullet
// keeps a contact point between the two (it drops points farther apart than its breaking threshold), so a
// body resting on a floor does not flicker in and out of contact.

#include <unordered_set>
#include <vector>

#include <btBulletCollisionCommon.h>

#include "engine/physics/ColliderPair.h"

namespace salvo {

struct ContactStart {
    ColliderPair pair;
    bool trigger = false;
};

class ContactTracker {
  public:
    static constexpr btScalar ContactSlop = btScalar(0.01);

    // Reads Bullet's contact manifolds after one simulation step; several steps may make up one frame.
    void collect(btDispatcher& dispatcher);
    // The pairs that began touching during the frame's steps, in the order Bullet reported them; what was
    // touching becomes the frame's touching pairs.
    std::vector<ContactStart> finishFrame();
    // A collider left the physics world: its pairs end without notice, so that coming back is a new entry.
    void forget(ComponentId collider);

  private:
    std::unordered_set<ColliderPair, ColliderPairHash> touching_;
    std::unordered_set<ColliderPair, ColliderPairHash> current_;
    std::vector<ContactStart> currentOrder_;
};

}  // namespace salvo
