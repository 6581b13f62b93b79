#pragma once
// Physics for the game: owns the Bullet world that the scene's colliders and rigid bodies live in, steps
// it at each frame's physics step, writes the bodies' motion back to their objects, raises the trigger and
// collision hooks, and answers the physics queries (rays, line tests, sphere casts, overlap spheres).
//
// Each physics step: the poses of static colliders, triggers and kinematic bodies are taken from their
// objects (a dynamic body whose object was moved by code is moved there too); Bullet is stepped in fixed
// steps of FixedStep scaled seconds (at most MaxSubSteps a frame; a frame at time scale 0 steps nothing);
// dynamic bodies' poses are written to their objects; then the hooks run. Same scene, same inputs: same
// results, bit for bit. Only what changed is looked at: the objects watched (ObjectWatcher) report a
// move of themselves or of an ancestor, a new layer and their destruction, colliders report a change of
// their shape fields, and bodies, whose settings are plain fields, are looked at every step. Static
// scenery that stays put costs nothing after it is built.
//
// Hooks: onTriggerEnter(other collider) once when a pair with a trigger starts to overlap, and
// onCollisionEnter(other object) once when two solid colliders start touching, on every behaviour
// (enabled or not, as for messages) of each of the two objects. A pair that comes apart and meets again
// raises its hook again; so does one whose collider was disabled and enabled while they overlapped. See
// Collider.h for which pairs raise hooks at all.
//
// Queries see the colliders as of the last physics step, plus those enabled since. They hit triggers
// unless setQueriesHitTriggers(false). As in the common engine, a ray does not report a collider that
// contains its origin, nor a sphere cast one that the sphere overlaps where it starts. A maximum distance
// of infinity means MaxDistance. A bad argument (a non-finite vector, a zero direction, a negative
// distance or radius) logs one error line and gives an empty result.

#include <limits>
#include <memory>
#include <optional>
#include <unordered_map>
#include <vector>

#include "engine/core/EngineSystem.h"
#include "engine/handle/List.h"
#include "engine/handle/Ref.h"
#include "engine/math/Vector3.h"
#include "engine/physics/LayerMask.h"
#include "engine/physics/RaycastHit.h"
#include "engine/scene/Transform.h"

class btCollisionConfiguration;
class btCollisionDispatcher;
class btBroadphaseInterface;
class btConstraintSolver;
class btCollisionObject;
class btRigidBody;
class btTransform;

namespace salvo {

class Collider;
class CollisionFilter;
class Component;
class ContactTracker;
class Engine;
class GameObject;
class Rigidbody;
class SceneryWorld;
class World;
struct ColliderEntry;
struct ContactStart;
struct ObjectEntry;
struct RawHit;

// Whether a query meets trigger volumes: as the system's queriesHitTriggers() is set, or never.
enum class TriggerHits { AsSet, Ignore };

class PhysicsSystem : public EngineSystem, private ObjectWatcher {
  public:
    static constexpr double FixedStep = 1.0 / 60.0;
    static constexpr int MaxSubSteps = 8;
    static constexpr float MaxDistance = 100000.f;
    static constexpr float Infinity = std::numeric_limits<float>::infinity();

    // How a step walks Bullet's collision objects: past the scenery (a static collider not part of a
    // body), whose visits change nothing, or over every object with Bullet's own code. Both give the same
    // results, bit for bit; the second is there to show it.
    enum class Walks { PastScenery, BulletsOwn };

    explicit PhysicsSystem(Engine& engine, Walks walks = Walks::PastScenery);
    PhysicsSystem(const PhysicsSystem&) = delete;
    PhysicsSystem& operator=(const PhysicsSystem&) = delete;
    ~PhysicsSystem() override;

    void physicsStep() override;

    Vector3 gravity() const;
    void setGravity(Vector3 gravity);

    // Whether objects on the two layers collide and trigger (all do at first). Layers are 0 to 31.
    void setLayerCollision(int layerA, int layerB, bool collide);
    bool layerCollision(int layerA, int layerB) const;

    void setQueriesHitTriggers(bool hit) { queriesHitTriggers_ = hit; }
    bool queriesHitTriggers() const { return queriesHitTriggers_; }

    // The two colliders never collide nor trigger each other while both exist, until told otherwise.
    void ignoreCollision(const Ref<Collider>& a, const Ref<Collider>& b, bool ignore = true);
    bool collisionIgnored(const Ref<Collider>& a, const Ref<Collider>& b) const;

    // Every hit along the ray, in the order Bullet's broadphase finds them (AllHitsRayResultCallback's
    // order), not sorted by distance: each collider once, a mesh once per triangle the ray crosses.
    List<RaycastHit> raycastAll(Vector3 origin, Vector3 direction, float maxDistance = Infinity,
                                LayerMask layerMask = AllLayers);
    // The closest hit along the ray.
    std::optional<RaycastHit> raycast(Vector3 origin, Vector3 direction, float maxDistance = Infinity,
                                      LayerMask layerMask = AllLayers);
    // The closest hit between the two points; nothing for two equal points.
    std::optional<RaycastHit> linecast(Vector3 from, Vector3 to, LayerMask layerMask = AllLayers);
    // The first collider a sphere moving from `origin` along the direction meets; the hit's distance is
    // how far the sphere's centre travelled. A radius of 0 is a ray. Trigger volumes count as
    // queriesHitTriggers() says, unless the caller says otherwise (a character moving never meets them).
    std::optional<RaycastHit> sphereCast(Vector3 origin, float radius, Vector3 direction,
                                         float maxDistance = Infinity, LayerMask layerMask = AllLayers,
                                         TriggerHits triggers = TriggerHits::AsSet);
    // Every collider touching or inside the sphere, each once, in the order Bullet finds them.
    List<Ref<Component>> overlapSphere(Vector3 center, float radius, LayerMask layerMask = AllLayers);

    // Called by the components as they are enabled, disabled and destroyed, and by a collider whose
    // shape fields were set.
    void add(Collider& collider);
    void remove(Collider& collider);
    void forget(Collider& collider);
    void changed(const Collider& collider);
    void add(Rigidbody& body);
    void remove(Rigidbody& body);
    // The Bullet body of an enabled Rigidbody, or null; for Rigidbody's own operations.
    btRigidBody* bulletBody(const Rigidbody& body) const;

  private:
    void objectChanged(GameObject& object) override;
    void queue(ObjectEntry& entry);

    ObjectEntry* entryOf(ObjectId object) const;
    ObjectEntry& entryFor(GameObject& object);
    void dropIfEmpty(ObjectEntry& entry);
    void markBelowDirty(const GameObject& object);
    void rebuild(ObjectEntry& entry);
    void teardown(ObjectEntry& entry);
    void buildBody(ObjectEntry& entry, const Rigidbody& settings, const btTransform& pose);
    void addStandalone(ObjectEntry& entry, ColliderEntry& collider, const btTransform& pose);
    void wakeTouching(const btCollisionObject& object);
    void refreshProxies(ObjectEntry& entry);
    // The Bullet object a collider is part of (its own, or its body), or null.
    btCollisionObject* bulletObjectOf(ComponentId collider, ObjectId owner) const;

    void syncToBullet();
    void sweepGone();
    void syncEntry(ObjectEntry& entry, GameObject& object);
    void writeBack();
    void raiseHooks(const std::vector<ContactStart>& started);
    void deliver(GameObject& target, bool trigger, ComponentId other);

    bool checkRay(const char* query, Vector3 origin, Vector3 direction, float maxDistance) const;
    void reportError(const char* query, const std::string& problem) const;
    std::optional<RaycastHit> toHit(const RawHit& raw, float length) const;

    Engine& engine_;
    World& world_;
    std::unique_ptr<CollisionFilter> filter_;
    std::unique_ptr<ContactTracker> contacts_;
    std::unique_ptr<btCollisionConfiguration> configuration_;
    std::unique_ptr<btCollisionDispatcher> dispatcher_;
    std::unique_ptr<btBroadphaseInterface> broadphase_;
    std::unique_ptr<btConstraintSolver> solver_;
    std::unique_ptr<SceneryWorld> bullet_;
    // In the order objects joined, so that every run walks them alike.
    std::vector<std::unique_ptr<ObjectEntry>> entries_;
    std::unordered_map<std::uint32_t, ObjectEntry*> byObject_;
    std::uint64_t joined_ = 0;  // entries made so far: the next entry's order
    // Objects to look at before the next step (moved, relayered, changed), each once; and the entries of
    // objects destroyed since the last step, to be taken out of Bullet then.
    std::vector<ObjectId> changed_;
    std::vector<ObjectEntry*> gone_;
    std::vector<ObjectEntry*> bodies_;  // the entries with a Rigidbody, in join order
    double pendingTime_ = 0.0;          // scaled seconds not yet stepped
    bool queriesHitTriggers_ = true;
};

}  // namespace salvo
