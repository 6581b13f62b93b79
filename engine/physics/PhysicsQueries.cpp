/*
 * Runs ray, sphere sweep and sphere overlap queries against the Bullet world and returns raw hits:
 * the Bullet object, a child index and, for rays and sweeps, the point, normal and fraction along
 * the path. Each query builds a callback object on the stack and hands it to Bullet, which asks
 * needsCollision about an object before testing its shape and then calls addSingleResult for what
 * it finds. Ray hits pass through onShape first, while sweeps and overlaps do not. The results
 * hold plain pointers to Bullet objects, so they must be used before those objects are destroyed.
 */
#include "engine/physics/PhysicsQueries.h"

#include <algorithm>

namespace salvo {

namespace {

using World = btCollisionWorld;

btVector3 unitOrZero(const btVector3& v) {
    // A vector of almost no length becomes zero instead of being divided by a length near 0, which
    // would give infinite or not-a-number components.
    const btScalar length = v.length();
    return length > btScalar(1e-12) ? v / length : btVector3(0, 0, 0);
}

btVector3 worldNormal(const btCollisionObject* object, const btVector3& normal, bool inWorldSpace) {
    return unitOrZero(inWorldSpace ? normal : object->getWorldTransform().getBasis() * normal);
}

// A compound reports which child it was as the "triangle index" of the hit.
int childOf(const World::LocalShapeInfo* info) {
    // For a lone mesh this field holds a real triangle number, so the result names a collider only
    // when the hit object is a compound.
    return info != nullptr ? info->m_triangleIndex : -1;
}

// How far a point lies outside a box, sphere or capsule (negative inside); 0 for other shapes.
btScalar outside(const btCollisionShape& shape, const btVector3& local) {
    switch (shape.getShapeType()) {
        case BOX_SHAPE_PROXYTYPE: {
            const btVector3 half = static_cast<const btBoxShape&>(shape).getHalfExtentsWithMargin();
            const btVector3 beyond = local.absolute() - half;
            // The largest excess over the three axes decides. With half extents of 1, the point
            // (1.5, 0.2, 0) gives 0.5, -0.8 and -1, so it lies 0.5 outside. Past an edge or corner
            // this is less than the true distance.
            return std::max({beyond.x(), beyond.y(), beyond.z()});
        }
        case SPHERE_SHAPE_PROXYTYPE:
            return local.length() - static_cast<const btSphereShape&>(shape).getRadius();
        case CAPSULE_SHAPE_PROXYTYPE: {
            const auto& capsule = static_cast<const btCapsuleShape&>(shape);
            btVector3 axisPoint(0, 0, 0);
            const int up = capsule.getUpAxis();
            // The half height leaves out the caps, so clamping finds the nearest point on the
            // capsule's inner segment. With half height 1 and radius 0.5, a point 1.7 up the axis
            // clamps to 1 and lies 0.7 - 0.5 = 0.2 outside.
            axisPoint[up] = std::clamp(local[up], -capsule.getHalfHeight(), capsule.getHalfHeight());
            return (local - axisPoint).length() - capsule.getRadius();
        }
        default:
            // Zero is below the tolerance in onShape, so hits on meshes and other shapes are kept
            // unchecked.
            return 0;
    }
}

// Bullet's ray test against convex shapes (its subsimplex cast) now and then reports a ray that only
// grazes a box or capsule, and rarely one that passes metres away, typically when the ray runs nearly
// parallel to a face. A reported point that is not on the shape is such a phantom and is dropped; the
// tolerance keeps true grazing hits.
bool onShape(const btCollisionObject& object, int child, const btVector3& point) {
    const btCollisionShape* shape = object.getCollisionShape();
    btTransform frame = object.getWorldTransform();
    if (shape->isCompound()) {
        const auto* compound = static_cast<const btCompoundShape*>(shape);
        if (child < 0 || child >= compound->getNumChildShapes()) {
            // Without a valid child index there is no shape to measure against, so the hit is
            // kept.
            return true;
        }
        // A child's transform is relative to the compound, so it is applied after the object's own
        // to bring the point into the child's axes.
        frame = frame * compound->getChildTransform(child);
        shape = compound->getChildShape(child);
    }
    btVector3 center;
    btScalar size = 0;
    shape->getBoundingSphere(center, size);
    // The tolerance grows with the bounding radius: a shape with a radius of 100 allows 0.03 +
    // 0.01 = 0.04.
    const btScalar tolerance = btScalar(0.03) + btScalar(1e-4) * size;
    return outside(*shape, frame.invXform(point)) <= tolerance;
}

class AllRays : public World::RayResultCallback {
  public:
    AllRays(const btVector3& from, const btVector3& to, QueryFilter filter, std::vector<RawHit>& hits)
        : from_(from), to_(to), filter_(filter), hits_(hits) {}

    bool needsCollision(btBroadphaseProxy* proxy) const override { return filter_.accepts(proxy); }

    btScalar addSingleResult(World::LocalRayResult& result, bool normalInWorldSpace) override {
        btVector3 point;
        point.setInterpolate3(from_, to_, result.m_hitFraction);
        const int child = childOf(result.m_localShapeInfo);
        if (!onShape(*result.m_collisionObject, child, point)) {
            // The reach stays at the whole segment here too, so a dropped phantom does not hide
            // other hits.
            return m_closestHitFraction;
        }
        m_collisionObject = result.m_collisionObject;
        hits_.push_back({result.m_collisionObject, child, point,
                         worldNormal(result.m_collisionObject, result.m_hitNormalLocal, normalInWorldSpace),
                         result.m_hitFraction});
        // Keeping the reach at the whole segment asks Bullet for every hit.
        return m_closestHitFraction;
    }

  private:
    btVector3 from_;
    btVector3 to_;
    QueryFilter filter_;
    std::vector<RawHit>& hits_;
};

class ClosestRay : public World::RayResultCallback {
  public:
    ClosestRay(const btVector3& from, const btVector3& to, QueryFilter filter)
        : from_(from), to_(to), filter_(filter) {}

    bool needsCollision(btBroadphaseProxy* proxy) const override { return filter_.accepts(proxy); }

    btScalar addSingleResult(World::LocalRayResult& result, bool normalInWorldSpace) override {
        btVector3 point;
        point.setInterpolate3(from_, to_, result.m_hitFraction);
        const int child = childOf(result.m_localShapeInfo);
        if (result.m_hitFraction > m_closestHitFraction ||
            !onShape(*result.m_collisionObject, child, point)) {
            // A phantom must not shorten the reach. If one is reported at 0.2 and a real hit lies
            // at 0.6, returning 0.2 would make Bullet skip the real one.
            return m_closestHitFraction;
        }
        m_closestHitFraction = result.m_hitFraction;
        m_collisionObject = result.m_collisionObject;
        hit = RawHit{result.m_collisionObject, child, point,
                     worldNormal(result.m_collisionObject, result.m_hitNormalLocal, normalInWorldSpace),
                     result.m_hitFraction};
        // The returned fraction becomes Bullet's new reach, so it can pass over anything farther
        // along the ray.
        return result.m_hitFraction;
    }

    std::optional<RawHit> hit;

  private:
    btVector3 from_;
    btVector3 to_;
    QueryFilter filter_;
};

class ClosestSweep : public World::ConvexResultCallback {
  public:
    explicit ClosestSweep(QueryFilter filter) : filter_(filter) {}

    bool needsCollision(btBroadphaseProxy* proxy) const override { return filter_.accepts(proxy); }

    btScalar addSingleResult(World::LocalConvexResult& result, bool normalInWorldSpace) override {
        // A collider the sphere overlaps where it starts is not in its way (as in the common engine).
        if (result.m_hitFraction <= 0 || result.m_hitFraction > m_closestHitFraction) {
            // Returning the reach unchanged lets the sweep go on past a collider it starts in.
            // With a floor at fraction 0 and a wall at 0.4, the wall is the hit.
            return m_closestHitFraction;
        }
        m_closestHitFraction = result.m_hitFraction;
        // For sweeps Bullet gives the hit point in world space already.
        hit = RawHit{result.m_hitCollisionObject, childOf(result.m_localShapeInfo), result.m_hitPointLocal,
                     worldNormal(result.m_hitCollisionObject, result.m_hitNormalLocal, normalInWorldSpace),
                     result.m_hitFraction};
        return result.m_hitFraction;
    }

    std::optional<RawHit> hit;

  private:
    QueryFilter filter_;
};

class Overlaps : public World::ContactResultCallback {
  public:
    Overlaps(const btCollisionObject& probe, QueryFilter filter,
             std::vector<std::pair<const btCollisionObject*, int>>& found)
        : probe_(probe), filter_(filter), found_(found) {}

    bool needsCollision(btBroadphaseProxy* proxy) const override { return filter_.accepts(proxy); }

    btScalar addSingleResult(btManifoldPoint& point, const btCollisionObjectWrapper* wrap0, int /*part0*/,
                             int index0, const btCollisionObjectWrapper* wrap1, int /*part1*/,
                             int index1) override {
        // Bullet also reports points a little apart; only touching and overlapping count.
        if (point.getDistance() > btScalar(0)) {
            return 0;
        }
        // Bullet may pass the probe on either side, so the other object and its index are picked
        // by comparing with the probe.
        const bool probeFirst = wrap0->getCollisionObject() == &probe_;
        const btCollisionObject* other =
            probeFirst ? wrap1->getCollisionObject() : wrap0->getCollisionObject();
        // Only a compound's index names a collider; a mesh's names a triangle.
        const int child = other->getCollisionShape()->isCompound() ? (probeFirst ? index1 : index0) : -1;
        const std::pair<const btCollisionObject*, int> entry{other, child};
        // One collider can produce several contact points but is listed once. The search starts at
        // first_, so entries the caller's vector already held are neither compared nor changed.
        if (std::find(found_.begin() + static_cast<std::ptrdiff_t>(first_), found_.end(), entry) ==
            found_.end()) {
            found_.push_back(entry);
        }
        return 0;
    }

  private:
    const btCollisionObject& probe_;
    QueryFilter filter_;
    std::vector<std::pair<const btCollisionObject*, int>>& found_;
    // Must be declared after found_, because members are initialized in declaration order and this
    // one reads found_'s size.
    std::size_t first_ = found_.size();
};

}  // namespace

bool QueryFilter::accepts(const btBroadphaseProxy* proxy) const {
    // The proxy's filter group is read as a layer mask. The cast to unsigned keeps layer 31
    // working, since its bit is the sign bit of an int.
    if ((static_cast<LayerMask>(proxy->m_collisionFilterGroup) & mask) == 0) {
        return false;
    }
    if (!hitTriggers) {
        const auto* object = static_cast<const btCollisionObject*>(proxy->m_clientObject);
        // Triggers are recognized by Bullet's contact response flag, not by the collider's record,
        // so an object without a response is skipped.
        return object->hasContactResponse();
    }
    return true;
}

void rayAll(const btCollisionWorld& world, const btVector3& from, const btVector3& to, QueryFilter filter,
            std::vector<RawHit>& hits) {
    // Hits are appended in the order Bullet finds them, not by distance; a caller that needs them
    // near to far must sort by fraction.
    AllRays callback(from, to, filter, hits);
    world.rayTest(from, to, callback);
}

std::optional<RawHit> rayClosest(const btCollisionWorld& world, const btVector3& from, const btVector3& to,
                                 QueryFilter filter) {
    ClosestRay callback(from, to, filter);
    world.rayTest(from, to, callback);
    return callback.hit;
}

std::optional<RawHit> sphereSweep(const btCollisionWorld& world, btScalar radius, const btVector3& from,
                                  const btVector3& to, QueryFilter filter) {
    const btSphereShape sphere(radius);
    ClosestSweep callback(filter);
    // Both transforms carry the identity rotation, since turning a sphere changes nothing. The hit
    // fraction runs from 0 at from to 1 at to.
    world.convexSweepTest(&sphere, btTransform(btQuaternion::getIdentity(), from),
                          btTransform(btQuaternion::getIdentity(), to), callback);
    return callback.hit;
}

void sphereOverlap(btCollisionWorld& world, const btVector3& center, btScalar radius, QueryFilter filter,
                   std::vector<std::pair<const btCollisionObject*, int>>& found) {
    btSphereShape sphere(radius);
    // The probe is never added to the world, so other queries cannot hit it and it needs no
    // removal. It points at the local sphere, which must live until contactTest returns.
    btCollisionObject probe;
    probe.setCollisionShape(&sphere);
    probe.setWorldTransform(btTransform(btQuaternion::getIdentity(), center));
    Overlaps callback(probe, filter, found);
    world.contactTest(&probe, callback);
}

}  // namespace salvo
