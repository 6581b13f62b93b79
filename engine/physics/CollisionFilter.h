#pragma once
// Decides which pairs of Bullet objects may touch: the layer collision matrix, the collider pairs the game
// told to ignore each other, and the rule that static scenery never pairs with static scenery. Bullet asks
// it whenever two objects' bounds start to overlap; pairs it refuses never collide nor raise hooks.

#include <array>
#include <functional>
#include <unordered_set>

#include <btBulletCollisionCommon.h>

#include "engine/physics/ColliderPair.h"
#include "engine/physics/LayerMask.h"
#include "engine/physics/PhysicsEntries.h"

namespace salvo {

class World;

class CollisionFilter : public btOverlapFilterCallback {
  public:
    // Finds the entry of an object, or null; used to see whether an ancestor carries a rigid body.
    using EntryLookup = std::function<const ObjectEntry*(ObjectId)>;

    CollisionFilter(const World& world, EntryLookup lookup);

    bool needBroadphaseCollision(btBroadphaseProxy* proxy0, btBroadphaseProxy* proxy1) const override;
    bool shouldPair(const BulletProxy& a, const BulletProxy& b) const;

    // Layers are checked by the caller (0 to 31). The matrix is symmetric; every pair collides at first.
    void setLayerCollision(int layerA, int layerB, bool collide);
    bool layersCollide(int layerA, int layerB) const;

    void setIgnored(ComponentId a, ComponentId b, bool ignore);
    bool ignored(ComponentId a, ComponentId b) const;
    // A destroyed collider's pairs go.
    void forget(ComponentId collider);

    // The nearest object, itself or an ancestor, whose entry has a rigid body; null for static scenery.
    const ObjectEntry* bodyRoot(const ObjectEntry& entry) const;

  private:
    bool everyPairIgnored(const BulletProxy& a, const BulletProxy& b) const;

    const World& world_;
    EntryLookup lookup_;
    std::array<LayerMask, LayerCount> matrix_;
    std::unordered_set<ColliderPair, ColliderPairHash> ignored_;
};

}  // namespace salvo
