#pragma once
// The Bullet side of the physics queries: rays, swept spheres and sphere overlaps over a collision world,
// filtered by layer mask and by whether triggers count, reporting the Bullet object and compound child
// that was hit. The physics system turns these into scene handles.

#include <optional>
#include <utility>
#include <vector>

#include <btBulletCollisionCommon.h>

#include "engine/physics/LayerMask.h"

namespace salvo {

struct QueryFilter {
    LayerMask mask = AllLayers;
    bool hitTriggers = true;

    // Bullet objects carry their layer's bit as their broadphase group.
    bool accepts(const btBroadphaseProxy* proxy) const;
};

struct RawHit {
    const btCollisionObject* object = nullptr;
    int child = -1;  // the compound child hit, -1 for other shapes
    btVector3 point;
    btVector3 normal;       // unit length, in world space
    btScalar fraction = 0;  // of the way from the start to the end
};

// Every hit along the segment, in the order Bullet's broadphase traversal finds them (not by distance).
// Rays drop the phantom hits Bullet's convex ray test sometimes reports off a box, sphere or capsule.
void rayAll(const btCollisionWorld& world, const btVector3& from, const btVector3& to, QueryFilter filter,
            std::vector<RawHit>& hits);
std::optional<RawHit> rayClosest(const btCollisionWorld& world, const btVector3& from, const btVector3& to,
                                 QueryFilter filter);
// The first contact of a sphere swept from `from` to `to` (centres), leaving out what it overlaps at the
// start.
std::optional<RawHit> sphereSweep(const btCollisionWorld& world, btScalar radius, const btVector3& from,
                                  const btVector3& to, QueryFilter filter);
// Every Bullet object and compound child the sphere touches or overlaps, each once.
void sphereOverlap(btCollisionWorld& world, const btVector3& center, btScalar radius, QueryFilter filter,
                   std::vector<std::pair<const btCollisionObject*, int>>& found);

}  // namespace salvo
