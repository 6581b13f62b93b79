#include "engine/physics/PhysicsSystem.h"

#include <algorithm>
#include <cmath>

#include <BulletCollision/CollisionDispatch/btSimulationIslandManager.h>
#include <btBulletDynamicsCommon.h>
#include <fmt/format.h>

#include "engine/physics/BulletMath.h"
#include "engine/physics/Collider.h"
#include "engine/physics/CollisionFilter.h"
#include "engine/physics/ContactTracker.h"
#include "engine/physics/MeshCollider.h"
#include "engine/physics/PhysicsEntries.h"
#include "engine/physics/PhysicsQueries.h"
#include "engine/physics/Rigidbody.h"
#include "engine/reflect/TypeInfo.h"
#include "engine/runtime/Engine.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/World.h"

namespace salvo {

namespace {

constexpr btScalar Gravity = btScalar(9.81);

bool joinedBefore(const ObjectEntry* a, const ObjectEntry* b) {
    return a->order < b->order;
}

int groupOf(int layer) {
    return static_cast<int>(layerBit(layer));
}

btTransform offset(const ColliderEntry& collider) {
    return btTransform(btQuaternion::getIdentity(), toBullet(collider.shape.center));
}

BodySettings settingsOf(const Rigidbody& body) {
    return {body.mass,        body.drag,           body.angularDrag, body.useGravity,
            body.isKinematic, body.freezeRotation, body.bounciness};
}

// Bullet scales velocity by (1 - damping)^dt each step; the common engine's drag by 1 / (1 + dt * drag).
// This damping makes the two agree at the fixed step.
btScalar dampingFor(float drag) {
    const double step = PhysicsSystem::FixedStep;
    return static_cast<btScalar>(1.0 - std::pow(1.0 / (1.0 + step * drag), 1.0 / step));
}

std::string describe(Vector3 v) {
    return fmt::format("({}, {}, {})", v.x, v.y, v.z);
}

// The shape a collider asks for now. A mesh's lists are only checked when it is built.
ColliderShape desiredShape(const Collider& collider, const ColliderEntry& entry, Vector3 scale) {
    if (entry.mesh && entry.reportedProblem != nullptr) {
        return entry.shape;
    }
    if (!entry.mesh && collider.fieldProblem() != nullptr) {
        ColliderShape none;
        none.trigger = collider.isTrigger();
        return none;
    }
    return collider.shape(scale);
}

}  // namespace

// Bullet's world, stepped exactly as Bullet steps it, without its walks over every collision object.
//
// Each step Bullet walks all its collision objects four times (saving kinematic state, updating bounds,
// numbering the simulation islands and storing them). For scenery (a static collider that is not part of
// a body, put to rest for good when it joins) every one of those visits does nothing that is ever read:
// it is not a rigid body, it is not active so its bounds are not updated, and as a static object it takes
// no island number (the tag it is given is the -1 it already has; its companion id and hit fraction are
// read only for bodies and by continuous collision dispatch, which is not used). A level's scenery is most
// of its colliders, and walking it cost a frame more than everything else, so these walks visit only the
// other objects, in the order of Bullet's own array (which still holds the scenery, so that every index
// and order Bullet derives from it stays as it was). Scenery stays in the broadphase, where rays, sweeps,
// overlaps and pairs find it as before.
class SceneryWorld final : public btDiscreteDynamicsWorld {
  public:
    SceneryWorld(btDispatcher* dispatcher, btBroadphaseInterface* broadphase, btConstraintSolver* solver,
                 btCollisionConfiguration* configuration, bool pastScenery)
        : btDiscreteDynamicsWorld(dispatcher, broadphase, solver, configuration), pastScenery_(pastScenery) {
        if (!pastScenery_) {
            return;
        }
        // Made and freed as the base makes and frees its own.
        m_islandManager->~btSimulationIslandManager();
        btAlignedFree(m_islandManager);
        void* memory = btAlignedAlloc(sizeof(Islands), 16);
        m_islandManager = new (memory) Islands(*this);
    }

    // A static collider at rest for good, which stays static and resting until it is removed.
    void addScenery(btCollisionObject* object, int group, int mask) {
        btDiscreteDynamicsWorld::addCollisionObject(object, group, mask);
    }

    void addCollisionObject(btCollisionObject* object, int group, int mask) override {
        btDiscreteDynamicsWorld::addCollisionObject(object, group, mask);
        others_.push_back(object);
    }
    void removeCollisionObject(btCollisionObject* object) override {
        forget(object);
        btDiscreteDynamicsWorld::removeCollisionObject(object);
    }
    void removeRigidBody(btRigidBody* body) override {
        forget(body);
        btDiscreteDynamicsWorld::removeRigidBody(body);
    }

    // btCollisionWorld::updateAabbs over the objects that are not scenery.
    void updateAabbs() override {
        if (!pastScenery_ || m_forceUpdateAllAabbs) {
            btDiscreteDynamicsWorld::updateAabbs();
            return;
        }
        for (btCollisionObject* object : others()) {
            if (object->isActive()) {
                updateSingleAabb(object);
            }
        }
    }

  protected:
    // btDiscreteDynamicsWorld::saveKinematicState over the objects that are not scenery.
    void saveKinematicState(btScalar timeStep) override {
        if (!pastScenery_) {
            btDiscreteDynamicsWorld::saveKinematicState(timeStep);
            return;
        }
        for (btCollisionObject* object : others()) {
            btRigidBody* body = btRigidBody::upcast(object);
            if (body != nullptr && body->getActivationState() != ISLAND_SLEEPING &&
                body->isKinematicObject()) {
                body->saveKinematicState(timeStep);
            }
        }
    }

  private:
    // btSimulationIslandManager's numbering and storing of islands over the objects that are not scenery;
    // an island element keeps the object's index in Bullet's array, as Bullet's own does.
    class Islands final : public btSimulationIslandManager {
      public:
        explicit Islands(SceneryWorld& world) : world_(world) {}

        void updateActivationState(btCollisionWorld* world, btDispatcher* dispatcher) override {
            int index = 0;
            for (btCollisionObject* object : world_.others()) {
                if (!object->isStaticOrKinematicObject()) {
                    object->setIslandTag(index++);
                }
                object->setCompanionId(-1);
                object->setHitFraction(btScalar(1));
            }
            initUnionFind(index);
            findUnions(dispatcher, world);
        }

        void storeIslandActivationState(btCollisionWorld* /*world*/) override {
            int index = 0;
            for (btCollisionObject* object : world_.others()) {
                if (!object->isStaticOrKinematicObject()) {
                    object->setIslandTag(getUnionFind().find(index));
                    getUnionFind().getElement(index).m_sz = object->getWorldArrayIndex();
                    object->setCompanionId(-1);
                    ++index;
                } else {
                    object->setIslandTag(-1);
                    object->setCompanionId(-2);
                }
            }
        }

      private:
        SceneryWorld& world_;
    };

    void forget(btCollisionObject* object) {
        if (const auto at = std::find(others_.begin(), others_.end(), object); at != others_.end()) {
            others_.erase(at);
        }
    }

    // The objects that are not scenery, in the order of Bullet's array. Removing any object moves the last
    // one into its place there: the order is checked, and mended, whenever a walk needs it.
    const std::vector<btCollisionObject*>& others() {
        const auto arrayOrder = [](const btCollisionObject* a, const btCollisionObject* b) {
            return a->getWorldArrayIndex() < b->getWorldArrayIndex();
        };
        if (!std::is_sorted(others_.begin(), others_.end(), arrayOrder)) {
            std::sort(others_.begin(), others_.end(), arrayOrder);
        }
        return others_;
    }

    const bool pastScenery_;
    std::vector<btCollisionObject*> others_;
};

PhysicsSystem::PhysicsSystem(Engine& engine, Walks walks) : engine_(engine), world_(engine.world()) {
    filter_ = std::make_unique<CollisionFilter>(world_, [this](ObjectId id) { return entryOf(id); });
    contacts_ = std::make_unique<ContactTracker>();
    configuration_ = std::make_unique<btDefaultCollisionConfiguration>();
    dispatcher_ = std::make_unique<btCollisionDispatcher>(configuration_.get());
    broadphase_ = std::make_unique<btDbvtBroadphase>();
    broadphase_->getOverlappingPairCache()->setOverlapFilterCallback(filter_.get());
    solver_ = std::make_unique<btSequentialImpulseConstraintSolver>();
    bullet_ = std::make_unique<SceneryWorld>(dispatcher_.get(), broadphase_.get(), solver_.get(),
                                             configuration_.get(), walks == Walks::PastScenery);
    bullet_->setGravity(btVector3(0, -Gravity, 0));
    // Static colliders are moved by hand when their objects move; only active objects need new bounds.
    bullet_->setForceUpdateAllAabbs(false);
    // Colliders enabled before the system was added join now.
    for (const Ref<Rigidbody>& body : world_.findObjectsOfType<Rigidbody>()) {
        if (body->isActiveAndEnabled()) {
            add(*body);
        }
    }
    for (const Ref<Collider>& collider : world_.findObjectsOfType<Collider>()) {
        if (collider->isActiveAndEnabled()) {
            add(*collider);
        }
    }
}

PhysicsSystem::~PhysicsSystem() {
    for (const auto& entry : entries_) {
        if (GameObject* object = world_.object(entry->id); object != nullptr && object->watcher() == this) {
            object->setWatcher(nullptr);
        }
        teardown(*entry);
    }
    entries_.clear();
}

// --- Membership ------------------------------------------------------------------------------------------

ObjectEntry* PhysicsSystem::entryOf(ObjectId object) const {
    const auto it = byObject_.find(object.index);
    return it != byObject_.end() && it->second->id == object ? it->second : nullptr;
}

ObjectEntry& PhysicsSystem::entryFor(GameObject& object) {
    if (ObjectEntry* found = entryOf(object.id())) {
        return *found;
    }
    auto entry = std::make_unique<ObjectEntry>();
    entry->id = object.id();
    entry->order = joined_++;
    // A leftover entry of an earlier tenant of the slot is dropped at the next step (sweepGone).
    entry->layer = object.layer();
    entry->bodyProxy.owner = entry.get();
    ObjectEntry& added = *entry;
    byObject_[object.id().index] = &added;
    entries_.push_back(std::move(entry));
    object.setWatcher(this);
    // Looked at once at the next step whatever happens: from now on the object reports its changes.
    queue(added);
    return added;
}

void PhysicsSystem::queue(ObjectEntry& entry) {
    if (!entry.queued) {
        entry.queued = true;
        changed_.push_back(entry.id);
    }
}

void PhysicsSystem::objectChanged(GameObject& object) {
    ObjectEntry* entry = entryOf(object.id());
    if (entry == nullptr) {
        return;
    }
    // The world frees an object's slot before the object itself: one no longer found is being destroyed.
    if (world_.object(object.id()) == nullptr) {
        gone_.push_back(entry);
    } else {
        queue(*entry);
    }
}

void PhysicsSystem::changed(const Collider& collider) {
    if (ObjectEntry* entry = entryOf(collider.object().id())) {
        queue(*entry);
    }
}

void PhysicsSystem::dropIfEmpty(ObjectEntry& entry) {
    if (!entry.colliders.empty() || !entry.rigidbody.empty()) {
        return;
    }
    teardown(entry);
    if (GameObject* object = world_.object(entry.id); object != nullptr && object->watcher() == this) {
        object->setWatcher(nullptr);
    }
    byObject_.erase(entry.id.index);
    std::erase(gone_, &entry);
    // entries_ is in join order: found by its order without a walk over every entry.
    const auto at = std::lower_bound(
        entries_.begin(), entries_.end(), entry.order,
        [](const std::unique_ptr<ObjectEntry>& e, std::uint64_t order) { return e->order < order; });
    if (at != entries_.end() && at->get() == &entry) {
        entries_.erase(at);
    }
}

void PhysicsSystem::add(Collider& collider) {
    ObjectEntry& entry = entryFor(collider.gameObject());
    for (const auto& c : entry.colliders) {
        if (c->id == collider.id()) {
            return;
        }
    }
    auto added = std::make_unique<ColliderEntry>();
    added->id = collider.id();
    added->owner = &entry;
    added->mesh = dynamic_cast<const MeshCollider*>(&collider) != nullptr;
    added->proxy = {&entry, added.get()};
    entry.colliders.push_back(std::move(added));
    rebuild(entry);
}

void PhysicsSystem::remove(Collider& collider) {
    ObjectEntry* entry = entryOf(collider.object().id());
    if (entry == nullptr) {
        return;
    }
    const auto it = std::find_if(entry->colliders.begin(), entry->colliders.end(),
                                 [&](const auto& c) { return c->id == collider.id(); });
    if (it == entry->colliders.end()) {
        return;
    }
    contacts_->forget(collider.id());
    teardown(*entry);
    entry->colliders.erase(it);
    rebuild(*entry);
    dropIfEmpty(*entry);
}

void PhysicsSystem::forget(Collider& collider) {
    remove(collider);
    filter_->forget(collider.id());
}

void PhysicsSystem::add(Rigidbody& body) {
    GameObject& object = body.gameObject();
    ObjectEntry& entry = entryFor(object);
    if (entry.rigidbody == body.id()) {
        return;
    }
    if (world_.component(entry.rigidbody) != nullptr) {
        engine_.log().warning(
            fmt::format("'{}' has a second Rigidbody; physics uses only the first", object.name()));
        return;
    }
    entry.rigidbody = body.id();
    if (std::find(bodies_.begin(), bodies_.end(), &entry) == bodies_.end()) {
        bodies_.insert(std::upper_bound(bodies_.begin(), bodies_.end(), &entry, joinedBefore), &entry);
    }
    rebuild(entry);
    markBelowDirty(object);
}

// Colliders below an object that gains or loses a body become parts of it or stop being: their pairs and
// their activity change.
void PhysicsSystem::markBelowDirty(const GameObject& object) {
    std::vector<ObjectId> pending(object.childIds().begin(), object.childIds().end());
    while (!pending.empty()) {
        const ObjectId id = pending.back();
        pending.pop_back();
        if (ObjectEntry* below = entryOf(id)) {
            below->dirty = true;
            queue(*below);
        }
        if (const GameObject* child = world_.object(id)) {
            pending.insert(pending.end(), child->childIds().begin(), child->childIds().end());
        }
    }
}

void PhysicsSystem::remove(Rigidbody& body) {
    ObjectEntry* entry = entryOf(body.object().id());
    if (entry == nullptr || entry->rigidbody != body.id()) {
        return;
    }
    if (entry->body != nullptr) {
        body.velocity_ = fromBullet(entry->body->getLinearVelocity());
        body.angularVelocity_ = fromBullet(entry->body->getAngularVelocity());
    }
    teardown(*entry);
    entry->rigidbody = {};
    std::erase(bodies_, entry);
    rebuild(*entry);
    markBelowDirty(body.gameObject());
    dropIfEmpty(*entry);
}

btRigidBody* PhysicsSystem::bulletBody(const Rigidbody& body) const {
    const ObjectEntry* entry = body.placed() ? entryOf(body.object().id()) : nullptr;
    return entry != nullptr && entry->rigidbody == body.id() ? entry->body.get() : nullptr;
}

// --- Building the Bullet side ------------------------------------------------------------------------------

void PhysicsSystem::rebuild(ObjectEntry& entry) {
    GameObject* object = world_.object(entry.id);
    if (object == nullptr) {
        return;
    }
    const bool hadBody = entry.body != nullptr;
    const btVector3 linear = hadBody ? entry.body->getLinearVelocity() : btVector3(0, 0, 0);
    const btVector3 angular = hadBody ? entry.body->getAngularVelocity() : btVector3(0, 0, 0);
    teardown(entry);
    entry.dirty = false;
    entry.layer = object->layer();
    if (entry.colliders.empty() && entry.rigidbody.empty()) {
        return;
    }

    const Transform& transform = object->transform();
    const Vector3 position = transform.position();
    const Quaternion rotation = transform.rotation();
    const Vector3 scale = transform.lossyScale();
    if (!isFinite(position) || !isFinite(rotation) || !isFinite(scale)) {
        if (!entry.poseReported) {
            engine_.log().error(fmt::format(
                "physics: '{}' has a position, rotation or scale that is not finite; its colliders stay out "
                "of physics until it is finite again",
                object->name()));
            entry.poseReported = true;
        }
        entry.dirty = true;
        return;
    }
    entry.poseReported = false;
    entry.position = position;
    entry.rotation = rotation;
    entry.scale = scale;
    const btTransform pose = toBullet(position, rotation.normalized());

    auto* rigidbody = dynamic_cast<Rigidbody*>(world_.component(entry.rigidbody));
    for (const auto& c : entry.colliders) {
        const auto* collider = dynamic_cast<const Collider*>(world_.component(c->id));
        if (collider == nullptr) {
            continue;
        }
        const char* problem = collider->fieldProblem();
        if (problem != c->reportedProblem && problem != nullptr) {
            engine_.log().error(fmt::format("{} on '{}': {}; it takes no part in physics",
                                            collider->typeInfo().name(), object->name(), problem));
        }
        c->reportedProblem = problem;
        if (problem != nullptr) {
            c->shape = ColliderShape{};
            c->shape.trigger = collider->isTrigger();
            continue;
        }
        c->shape = collider->shape(scale);
        c->built = buildShape(c->shape, *collider);
        if (c->built.shape == nullptr) {
            continue;
        }
        const bool bodyPart = rigidbody != nullptr && !c->shape.trigger && c->shape.kind != ShapeKind::Mesh;
        if (!bodyPart) {
            addStandalone(entry, *c, pose);
        }
    }
    if (rigidbody != nullptr) {
        buildBody(entry, *rigidbody, pose);
        if (hadBody) {
            entry.body->setLinearVelocity(linear);
            entry.body->setAngularVelocity(angular);
        } else {
            entry.body->setLinearVelocity(toBullet(rigidbody->velocity_));
            entry.body->setAngularVelocity(toBullet(rigidbody->angularVelocity_));
        }
    }
}

void PhysicsSystem::buildBody(ObjectEntry& entry, const Rigidbody& rigidbody, const btTransform& pose) {
    const std::string& name = world_.object(entry.id)->name();
    entry.settings = settingsOf(rigidbody);
    float mass = rigidbody.mass;
    if (!(mass > 0.f) || !std::isfinite(mass)) {
        engine_.log().error(
            fmt::format("Rigidbody on '{}': mass {} must be a positive number; 1 is used", name, mass));
        mass = 1.f;
    }
    const auto checkedDrag = [&](float drag, const char* field) {
        if (!(drag >= 0.f) || !std::isfinite(drag)) {
            engine_.log().error(
                fmt::format("Rigidbody on '{}': {} {} must be a finite number not below 0; 0 is used", name,
                            field, drag));
            return 0.f;
        }
        return drag;
    };
    const float drag = checkedDrag(rigidbody.drag, "drag");
    const float angularDrag = checkedDrag(rigidbody.angularDrag, "angularDrag");
    const bool kinematic = rigidbody.isKinematic;
    float bounciness = rigidbody.bounciness;
    if (!(bounciness >= 0.f && bounciness <= 1.f)) {
        const float used = bounciness > 1.f ? 1.f : 0.f;  // not a number counts as none
        engine_.log().error(fmt::format("Rigidbody on '{}': bounciness {} must be from 0 to 1; {} is used",
                                        name, bounciness, used));
        bounciness = used;
    }

    entry.compound = std::make_unique<btCompoundShape>();
    for (const auto& c : entry.colliders) {
        if (c->built.shape != nullptr && c->object == nullptr) {
            c->child = entry.compound->getNumChildShapes();
            entry.compound->addChildShape(offset(*c), c->built.shape.get());
            entry.children.push_back(c.get());
        }
    }
    btVector3 inertia(0, 0, 0);
    if (!kinematic) {
        if (entry.children.empty()) {
            // No shape to weigh: spin like a solid ball half a metre across.
            const btScalar ball = btScalar(0.4) * mass * btScalar(0.25);
            inertia.setValue(ball, ball, ball);
        } else {
            entry.compound->calculateLocalInertia(mass, inertia);
        }
    }
    btRigidBody::btRigidBodyConstructionInfo info(kinematic ? btScalar(0) : mass, nullptr,
                                                  entry.compound.get(), inertia);
    info.m_startWorldTransform = pose;
    info.m_linearDamping = dampingFor(drag);
    info.m_angularDamping = dampingFor(angularDrag);
    entry.body = std::make_unique<btRigidBody>(info);
    btRigidBody& body = *entry.body;
    body.setUserPointer(&entry.bodyProxy);
    if (kinematic) {
        body.setCollisionFlags(body.getCollisionFlags() | btCollisionObject::CF_KINEMATIC_OBJECT);
        body.setActivationState(DISABLE_DEACTIVATION);
    }
    if (!rigidbody.useGravity) {
        body.setFlags(body.getFlags() | BT_DISABLE_WORLD_GRAVITY);
        body.setGravity(btVector3(0, 0, 0));
    }
    if (rigidbody.freezeRotation) {
        body.setAngularFactor(0);
    }
    body.setRestitution(bounciness);
    bullet_->addRigidBody(&body, groupOf(entry.layer), -1);
    entry.bodyTransform = body.getWorldTransform();
}

void PhysicsSystem::addStandalone(ObjectEntry& entry, ColliderEntry& collider, const btTransform& pose) {
    auto object = std::make_unique<btCollisionObject>();
    object->setCollisionShape(collider.built.shape.get());
    object->setWorldTransform(pose * offset(collider));
    int flags = object->getCollisionFlags() | btCollisionObject::CF_STATIC_OBJECT;
    if (collider.shape.trigger) {
        flags |= btCollisionObject::CF_NO_CONTACT_RESPONSE;
    }
    object->setCollisionFlags(flags);
    // Bullet multiplies the restitution of the two sides of a contact: scenery at 1 leaves a body's own
    // bounciness as it is.
    object->setRestitution(1);
    collider.proxy = {&entry, &collider};
    object->setUserPointer(&collider.proxy);
    // Scenery rests (Bullet skips pairs where both sides rest); a part of a body stays awake, so that
    // its trigger meets resting scenery. Joining Bullet's world does not look at the activation state.
    const bool scenery = filter_->bodyRoot(entry) == nullptr;
    object->forceActivationState(scenery ? ISLAND_SLEEPING : DISABLE_DEACTIVATION);
    if (scenery) {
        bullet_->addScenery(object.get(), groupOf(entry.layer), -1);
    } else {
        bullet_->addCollisionObject(object.get(), groupOf(entry.layer), -1);
    }
    collider.object = std::move(object);
}

void PhysicsSystem::teardown(ObjectEntry& entry) {
    for (const auto& c : entry.colliders) {
        if (c->object != nullptr) {
            wakeTouching(*c->object);
            bullet_->removeCollisionObject(c->object.get());
            c->object.reset();
        }
        c->child = -1;
    }
    if (entry.body != nullptr) {
        wakeTouching(*entry.body);
        bullet_->removeRigidBody(entry.body.get());
        entry.body.reset();
    }
    entry.compound.reset();
    entry.children.clear();
    for (const auto& c : entry.colliders) {
        c->built = BuiltShape{};
    }
}

// Bodies resting on something that goes away or changes must notice.
void PhysicsSystem::wakeTouching(const btCollisionObject& object) {
    const int manifolds = dispatcher_->getNumManifolds();
    for (int i = 0; i < manifolds; ++i) {
        const btPersistentManifold* manifold = dispatcher_->getManifoldByIndexInternal(i);
        const btCollisionObject* other = manifold->getBody0() == &object   ? manifold->getBody1()
                                         : manifold->getBody1() == &object ? manifold->getBody0()
                                                                           : nullptr;
        if (other != nullptr && !other->isStaticOrKinematicObject()) {
            const_cast<btCollisionObject*>(other)->activate(true);
        }
    }
}

void PhysicsSystem::refreshProxies(ObjectEntry& entry) {
    const auto refresh = [&](btCollisionObject& object) {
        wakeTouching(object);
        object.getBroadphaseHandle()->m_collisionFilterGroup = groupOf(entry.layer);
        bullet_->refreshBroadphaseProxy(&object);
    };
    for (const auto& c : entry.colliders) {
        if (c->object != nullptr) {
            refresh(*c->object);
        }
    }
    if (entry.body != nullptr) {
        refresh(*entry.body);
    }
}

// --- The step ----------------------------------------------------------------------------------------------

void PhysicsSystem::physicsStep() {
    syncToBullet();
    pendingTime_ += engine_.clock().deltaTime();
    int steps = 0;
    // The tolerance keeps a frame of exactly FixedStep from missing its step to rounding.
    while (pendingTime_ >= FixedStep - 1e-9 && steps < MaxSubSteps) {
        bullet_->stepSimulation(btScalar(FixedStep), 0, btScalar(FixedStep));
        pendingTime_ -= FixedStep;
        contacts_->collect(*dispatcher_);
        ++steps;
    }
    // A frame longer than MaxSubSteps steps slows the world down rather than falling ever further behind.
    pendingTime_ = std::clamp(pendingTime_, 0.0, FixedStep);
    if (steps == 0) {
        return;
    }
    writeBack();
    raiseHooks(contacts_->finishFrame());
}

// Only the entries that reported a change since the last step, and those with a body, in the order their
// objects joined: the order in which a full pass over every entry would have handed their changes over,
// so that Bullet sees the very same calls.
void PhysicsSystem::syncToBullet() {
    // A body's settings are plain fields that nothing reports: every body is looked at every step.
    for (ObjectEntry* body : bodies_) {
        queue(*body);
    }
    std::vector<ObjectEntry*> due;
    due.reserve(changed_.size());
    for (ObjectId id : changed_) {
        ObjectEntry* entry = entryOf(id);
        if (entry != nullptr && entry->queued) {
            entry->queued = false;
            due.push_back(entry);
        }
    }
    changed_.clear();
    std::sort(due.begin(), due.end(), joinedBefore);
    for (ObjectEntry* entry : due) {
        if (GameObject* object = world_.object(entry->id)) {
            syncEntry(*entry, *object);
        }
    }
    sweepGone();
}

// Objects go through onDisable before they are destroyed, so none should be left; if one is (a destroy
// hook enabled a collider again), its Bullet objects must not stay behind.
void PhysicsSystem::sweepGone() {
    if (gone_.empty()) {
        return;
    }
    std::vector<ObjectEntry*> gone = std::move(gone_);
    gone_.clear();
    std::sort(gone.begin(), gone.end(), joinedBefore);
    gone.erase(std::unique(gone.begin(), gone.end()), gone.end());
    for (ObjectEntry* entry : gone) {
        for (const auto& c : entry->colliders) {
            contacts_->forget(c->id);
        }
        teardown(*entry);
        if (const auto it = byObject_.find(entry->id.index); it != byObject_.end() && it->second == entry) {
            byObject_.erase(it);
        }
        std::erase(bodies_, entry);
    }
    // entries_ is in join order too: one pass takes them all out.
    std::size_t next = 0;
    std::size_t kept = 0;
    for (std::size_t i = 0; i < entries_.size(); ++i) {
        if (next < gone.size() && entries_[i].get() == gone[next]) {
            ++next;
        } else {
            if (kept != i) {
                entries_[kept] = std::move(entries_[i]);
            }
            ++kept;
        }
    }
    entries_.resize(kept);
}

void PhysicsSystem::syncEntry(ObjectEntry& entry, GameObject& object) {
    if (!entry.rigidbody.empty()) {
        const auto* rigidbody = dynamic_cast<const Rigidbody*>(world_.component(entry.rigidbody));
        if (rigidbody != nullptr && settingsOf(*rigidbody) != entry.settings) {
            entry.dirty = true;
        }
    }
    // Read first, whatever follows: the read is what lets the object report its next move (ObjectWatcher).
    const Transform& transform = object.transform();
    const Vector3 scale = transform.lossyScale();
    for (const auto& c : entry.colliders) {
        const auto* collider = dynamic_cast<const Collider*>(world_.component(c->id));
        if (collider != nullptr && !entry.dirty && desiredShape(*collider, *c, scale) != c->shape) {
            entry.dirty = true;
        }
    }
    if (entry.dirty) {
        rebuild(entry);
        return;
    }
    if (object.layer() != entry.layer) {
        entry.layer = object.layer();
        refreshProxies(entry);
    }
    const Vector3 position = transform.position();
    const Quaternion rotation = transform.rotation();
    if (position == entry.position && rotation == entry.rotation) {
        return;
    }
    if (!isFinite(position) || !isFinite(rotation)) {
        if (!entry.poseReported) {
            engine_.log().error(
                fmt::format("physics: '{}' was moved to a position or rotation that is not finite; physics "
                            "keeps it where it was",
                            object.name()));
            entry.poseReported = true;
        }
        return;
    }
    entry.poseReported = false;
    entry.position = position;
    entry.rotation = rotation;
    const btTransform pose = toBullet(position, rotation.normalized());
    if (entry.body != nullptr) {
        // A kinematic body keeps its previous transform for Bullet to work out how fast it moved.
        entry.body->setWorldTransform(pose);
        if (entry.dynamic()) {
            entry.body->setInterpolationWorldTransform(pose);
            entry.body->activate(true);
            entry.bodyTransform = pose;
        }
        bullet_->updateSingleAabb(entry.body.get());
    }
    for (const auto& c : entry.colliders) {
        if (c->object != nullptr) {
            c->object->setWorldTransform(pose * offset(*c));
            bullet_->updateSingleAabb(c->object.get());
        }
    }
}

void PhysicsSystem::writeBack() {
    for (ObjectEntry* entry : bodies_) {
        if (!entry->dynamic() || entry->body->getWorldTransform() == entry->bodyTransform) {
            continue;
        }
        GameObject* object = world_.object(entry->id);
        if (object == nullptr) {
            continue;
        }
        const btTransform& moved = entry->body->getWorldTransform();
        entry->bodyTransform = moved;
        Transform& transform = object->transform();
        transform.setPosition(fromBullet(moved.getOrigin()));
        transform.setRotation(fromBullet(moved.getRotation()));
        // What the transform reads back, so that the next step sees no move by code.
        entry->position = transform.position();
        entry->rotation = transform.rotation();
        for (const auto& c : entry->colliders) {
            if (c->object != nullptr) {
                c->object->setWorldTransform(moved * offset(*c));
                bullet_->updateSingleAabb(c->object.get());
            }
        }
    }
}

void PhysicsSystem::raiseHooks(const std::vector<ContactStart>& started) {
    for (const ContactStart& contact : started) {
        const Component* a = world_.component(contact.pair.first);
        const Component* b = world_.component(contact.pair.second);
        if (a == nullptr || b == nullptr) {
            continue;
        }
        const ObjectId objectA = a->object().id();
        const ObjectId objectB = b->object().id();
        if (engine_.tracing()) {
            engine_.trace(
                contact.trigger ? "physics.triggerEnter" : "physics.collisionEnter",
                {{"object", world_.object(objectA)->name()}, {"other", world_.object(objectB)->name()}});
        }
        if (GameObject* target = world_.object(objectA)) {
            deliver(*target, contact.trigger, contact.pair.second);
        }
        if (GameObject* target = world_.object(objectB)) {
            deliver(*target, contact.trigger, contact.pair.first);
        }
    }
}

void PhysicsSystem::deliver(GameObject& target, bool trigger, ComponentId other) {
    const ObjectId targetId = target.id();
    // A hook may add or remove components, deactivate objects or disable colliders: look everything up
    // again before each call, going through a copy of the list as it was.
    // NOLINTNEXTLINE(performance-unnecessary-copy-initialization)
    const std::vector<ComponentId> receivers = target.componentIds();
    for (ComponentId id : receivers) {
        const GameObject* current = world_.object(targetId);
        const Component* otherCollider = world_.component(other);
        if (current == nullptr || !current->activeInHierarchy() || otherCollider == nullptr ||
            !otherCollider->gameObject().activeInHierarchy()) {
            return;
        }
        auto* behaviour = dynamic_cast<Behaviour*>(world_.component(id));
        if (behaviour == nullptr) {
            continue;
        }
        if (trigger) {
            const Ref<Component> ref(&world_, other);
            world_.callHook(*behaviour, Hook::TriggerEnter, [&] { behaviour->onTriggerEnter(ref); });
        } else {
            const ObjectRef ref = otherCollider->object();
            world_.callHook(*behaviour, Hook::CollisionEnter, [&] { behaviour->onCollisionEnter(ref); });
        }
    }
}

// --- Settings ---------------------------------------------------------------------------------------------

Vector3 PhysicsSystem::gravity() const {
    return fromBullet(bullet_->getGravity());
}

void PhysicsSystem::setGravity(Vector3 gravity) {
    if (!isFinite(gravity)) {
        reportError("setGravity", fmt::format("gravity {} is not finite", describe(gravity)));
        return;
    }
    bullet_->setGravity(toBullet(gravity));
    // Bullet hands the new gravity only to bodies that are awake.
    for (const auto& entry : entries_) {
        if (entry->dynamic() && entry->settings.useGravity) {
            entry->body->setGravity(toBullet(gravity));
            entry->body->activate(true);
        }
    }
}

void PhysicsSystem::setLayerCollision(int layerA, int layerB, bool collide) {
    if (!validLayer(layerA) || !validLayer(layerB)) {
        reportError("setLayerCollision", fmt::format("layers {} and {} must be 0 to 31", layerA, layerB));
        return;
    }
    filter_->setLayerCollision(layerA, layerB, collide);
    for (const auto& entry : entries_) {
        if (entry->layer == layerA || entry->layer == layerB) {
            refreshProxies(*entry);
        }
    }
}

bool PhysicsSystem::layerCollision(int layerA, int layerB) const {
    return validLayer(layerA) && validLayer(layerB) && filter_->layersCollide(layerA, layerB);
}

void PhysicsSystem::ignoreCollision(const Ref<Collider>& a, const Ref<Collider>& b, bool ignore) {
    const Collider* first = a.get();
    const Collider* second = b.get();
    if (first == nullptr || second == nullptr) {
        reportError("ignoreCollision", "a collider is not set or was destroyed");
        return;
    }
    if (first == second) {
        reportError("ignoreCollision", "a collider cannot ignore itself");
        return;
    }
    filter_->setIgnored(first->id(), second->id(), ignore);
    // Bullet keeps pairs it already made: make the two colliders' pairs again under the new rule.
    for (const Collider* collider : {first, second}) {
        if (btCollisionObject* object = bulletObjectOf(collider->id(), collider->object().id())) {
            wakeTouching(*object);
            bullet_->refreshBroadphaseProxy(object);
        }
    }
}

btCollisionObject* PhysicsSystem::bulletObjectOf(ComponentId collider, ObjectId owner) const {
    const ObjectEntry* entry = entryOf(owner);
    if (entry == nullptr) {
        return nullptr;
    }
    for (const auto& c : entry->colliders) {
        if (c->id == collider) {
            return c->object != nullptr ? c->object.get() : c->child >= 0 ? entry->body.get() : nullptr;
        }
    }
    return nullptr;
}

bool PhysicsSystem::collisionIgnored(const Ref<Collider>& a, const Ref<Collider>& b) const {
    return a && b && filter_->ignored(a.id(), b.id());
}

// --- Queries ----------------------------------------------------------------------------------------------

void PhysicsSystem::reportError(const char* query, const std::string& problem) const {
    engine_.log().error(fmt::format("physics {}: {}", query, problem));
}

bool PhysicsSystem::checkRay(const char* query, Vector3 origin, Vector3 direction, float maxDistance) const {
    if (!isFinite(origin)) {
        reportError(query, fmt::format("origin {} is not a finite point", describe(origin)));
        return false;
    }
    if (!isFinite(direction) || !(direction.magnitude() > Vector3::NormalizeEpsilon)) {
        reportError(query, fmt::format("direction {} is not a direction", describe(direction)));
        return false;
    }
    if (!(maxDistance >= 0.f)) {
        reportError(query, fmt::format("maximum distance {} is not a distance", maxDistance));
        return false;
    }
    return true;
}

std::optional<RaycastHit> PhysicsSystem::toHit(const RawHit& raw, float length) const {
    const BulletProxy* proxy = proxyOf(raw.object);
    const ColliderEntry* collider = proxy != nullptr ? colliderAt(*proxy, raw.child) : nullptr;
    if (collider == nullptr) {
        return std::nullopt;
    }
    const ObjectEntry& owner = *collider->owner;
    RaycastHit hit;
    hit.object = world_.ref(owner.id);
    hit.collider = Ref<Collider>(&world_, collider->id);
    if (!owner.rigidbody.empty()) {
        hit.rigidbody = Ref<Rigidbody>(&world_, owner.rigidbody);
    }
    hit.point = fromBullet(raw.point);
    hit.normal = fromBullet(raw.normal);
    hit.distance = raw.fraction * length;
    return hit;
}

List<RaycastHit> PhysicsSystem::raycastAll(Vector3 origin, Vector3 direction, float maxDistance,
                                           LayerMask layerMask) {
    List<RaycastHit> hits;
    if (!checkRay("raycastAll", origin, direction, maxDistance)) {
        return hits;
    }
    const float length = std::min(maxDistance, MaxDistance);
    if (length == 0.f) {
        return hits;
    }
    const Vector3 end = origin + direction.normalized() * length;
    std::vector<RawHit> raw;
    rayAll(*bullet_, toBullet(origin), toBullet(end), {layerMask, queriesHitTriggers_}, raw);
    hits.reserve(raw.size());
    for (const RawHit& each : raw) {
        if (std::optional<RaycastHit> hit = toHit(each, length)) {
            hits.push_back(*hit);
        }
    }
    return hits;
}

std::optional<RaycastHit> PhysicsSystem::raycast(Vector3 origin, Vector3 direction, float maxDistance,
                                                 LayerMask layerMask) {
    if (!checkRay("raycast", origin, direction, maxDistance)) {
        return std::nullopt;
    }
    const float length = std::min(maxDistance, MaxDistance);
    if (length == 0.f) {
        return std::nullopt;
    }
    const Vector3 end = origin + direction.normalized() * length;
    const std::optional<RawHit> raw =
        rayClosest(*bullet_, toBullet(origin), toBullet(end), {layerMask, queriesHitTriggers_});
    return raw ? toHit(*raw, length) : std::nullopt;
}

std::optional<RaycastHit> PhysicsSystem::linecast(Vector3 from, Vector3 to, LayerMask layerMask) {
    if (!isFinite(from) || !isFinite(to)) {
        reportError("linecast",
                    fmt::format("from {} to {}: both must be finite points", describe(from), describe(to)));
        return std::nullopt;
    }
    const float length = (to - from).magnitude();
    if (!(length > 0.f) || !std::isfinite(length)) {
        return std::nullopt;
    }
    const std::optional<RawHit> raw =
        rayClosest(*bullet_, toBullet(from), toBullet(to), {layerMask, queriesHitTriggers_});
    return raw ? toHit(*raw, length) : std::nullopt;
}

std::optional<RaycastHit> PhysicsSystem::sphereCast(Vector3 origin, float radius, Vector3 direction,
                                                    float maxDistance, LayerMask layerMask,
                                                    TriggerHits triggers) {
    if (!checkRay("sphereCast", origin, direction, maxDistance)) {
        return std::nullopt;
    }
    if (!(radius >= 0.f) || !std::isfinite(radius)) {
        reportError("sphereCast", fmt::format("radius {} is not a radius", radius));
        return std::nullopt;
    }
    const QueryFilter filter{layerMask, queriesHitTriggers_ && triggers == TriggerHits::AsSet};
    const float length = std::min(maxDistance, MaxDistance);
    if (length == 0.f) {
        return std::nullopt;
    }
    const Vector3 end = origin + direction.normalized() * length;
    const std::optional<RawHit> raw =
        radius == 0.f ? rayClosest(*bullet_, toBullet(origin), toBullet(end), filter)
                      : sphereSweep(*bullet_, radius, toBullet(origin), toBullet(end), filter);
    return raw ? toHit(*raw, length) : std::nullopt;
}

List<Ref<Component>> PhysicsSystem::overlapSphere(Vector3 center, float radius, LayerMask layerMask) {
    List<Ref<Component>> colliders;
    if (!isFinite(center)) {
        reportError("overlapSphere", fmt::format("center {} is not a finite point", describe(center)));
        return colliders;
    }
    if (!(radius >= 0.f) || !std::isfinite(radius)) {
        reportError("overlapSphere", fmt::format("radius {} is not a radius", radius));
        return colliders;
    }
    std::vector<std::pair<const btCollisionObject*, int>> found;
    sphereOverlap(*bullet_, toBullet(center), std::max(radius, MinShapeExtent),
                  {layerMask, queriesHitTriggers_}, found);
    colliders.reserve(found.size());
    for (const auto& [object, child] : found) {
        const BulletProxy* proxy = proxyOf(object);
        if (const ColliderEntry* collider = proxy != nullptr ? colliderAt(*proxy, child) : nullptr) {
            colliders.push_back(Ref<Component>(&world_, collider->id));
        }
    }
    return colliders;
}

}  // namespace salvo
