// What the engine's physics layer adds to Bullet for the all-hits rays that NPC sight tests cast: 1,000
// rays of 30 m through a level of 200 boxes and 1,000 capsules, once through PhysicsSystem::raycastAll
// and once through bare Bullet calls (a collision world built the same way, AllHitsRayResultCallback),
// so that the two times give the overhead as a ratio.
//
// The same level, with nothing moving, gives the price of a physics step (the engine's, against bare
// Bullet stepping the same world with nothing to hand over) and of a whole frame. A larger idle scene,
// 10,000 objects each with a static box and a behaviour without per-frame hooks, gives a frame's price
// beyond an empty scene's, and again its physics step against bare Bullet's.

#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <random>
#include <vector>

#include <btBulletDynamicsCommon.h>

#include "bench/BenchSupport.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/CapsuleCollider.h"
#include "engine/physics/PhysicsSystem.h"
#include "engine/physics/PhysicsTypes.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/TypeBuilder.h"

namespace salvo::bench {

constexpr int BoxCount = 200;
constexpr int CapsuleCount = 1000;
constexpr int RayCount = 1000;
constexpr float RayLength = 30.f;
constexpr float HalfArea = 50.f;  // the level is 100 m by 100 m
constexpr float CapsuleRadius = 0.4f;
constexpr float CapsuleHeight = 1.8f;

struct Placed {
    Vector3 position;
    float yaw = 0.f;  // degrees
    Vector3 size;     // boxes only
};

struct Ray {
    Vector3 origin;
    Vector3 direction;
};

// The same level and rays on every run.
struct Level {
    std::vector<Placed> boxes;
    std::vector<Placed> capsules;
    std::vector<Ray> rays;

    Level() {
        std::mt19937 random(20240601u);
        const auto uniform = [&](float low, float high) {
            return std::uniform_real_distribution<float>(low, high)(random);
        };
        for (int i = 0; i < BoxCount; ++i) {
            const Vector3 size{uniform(1.f, 6.f), uniform(1.f, 4.f), uniform(1.f, 6.f)};
            boxes.push_back({{uniform(-HalfArea, HalfArea), size.y / 2.f, uniform(-HalfArea, HalfArea)},
                             uniform(0.f, 360.f),
                             size});
        }
        for (int i = 0; i < CapsuleCount; ++i) {
            capsules.push_back(
                {{uniform(-HalfArea, HalfArea), CapsuleHeight / 2.f, uniform(-HalfArea, HalfArea)}, 0.f, {}});
        }
        for (int i = 0; i < RayCount; ++i) {
            const float yaw = uniform(0.f, 6.2831853f);
            const Vector3 direction =
                Vector3{std::sin(yaw), uniform(-0.05f, 0.05f), std::cos(yaw)}.normalized();
            rays.push_back({{uniform(-HalfArea, HalfArea), 1.5f, uniform(-HalfArea, HalfArea)}, direction});
        }
    }
};

const Level& level() {
    static const Level built;
    return built;
}

// The level as scene objects with colliders, in an engine with the physics system.
class EngineLevel {
  public:
    EngineLevel() : engine_(benchSettings()) {
        registerPhysicsTypes(engine_.types());
        physics_ = &engine_.addSystem(std::make_unique<PhysicsSystem>(engine_));
        World& world = engine_.world();
        for (const Placed& box : level().boxes) {
            GameObject& object = *world.createObject("Box");
            object.setActive(false);
            object.transform().setPosition(box.position);
            object.transform().setEulerAngles({0.f, box.yaw, 0.f});
            object.addComponent<BoxCollider>()->setSize(box.size);
            object.setActive(true);
        }
        for (const Placed& capsule : level().capsules) {
            GameObject& object = *world.createObject("Capsule");
            object.setActive(false);
            object.transform().setPosition(capsule.position);
            CapsuleCollider& collider = *object.addComponent<CapsuleCollider>();
            collider.setRadius(CapsuleRadius);
            collider.setHeight(CapsuleHeight);
            object.setActive(true);
        }
        engine_.step();
    }

    Engine& engine() { return engine_; }
    PhysicsSystem& physics() { return *physics_; }

    std::size_t castAll() {
        std::size_t hits = 0;
        for (const Ray& ray : level().rays) {
            hits += physics_->raycastAll(ray.origin, ray.direction, RayLength, AllLayers).size();
        }
        return hits;
    }

  private:
    Engine engine_;
    PhysicsSystem* physics_ = nullptr;
};

// The level straight in Bullet: one static collision object per shape, resting as the engine leaves its
// scenery, in the same kind of world.
class BulletLevel {
  public:
    BulletLevel()
        : dispatcher_(&configuration_), world_(&dispatcher_, &broadphase_, &solver_, &configuration_) {
        world_.setForceUpdateAllAabbs(false);
        for (const Placed& box : level().boxes) {
            shapes_.push_back(
                std::make_unique<btBoxShape>(btVector3(box.size.x, box.size.y, box.size.z) / 2));
            // The engine's own turn, so that both worlds hold the very same transforms.
            const Quaternion turn = Quaternion::fromEuler({0.f, box.yaw, 0.f}).normalized();
            add(*shapes_.back(), box.position, btQuaternion(turn.x, turn.y, turn.z, turn.w));
        }
        for (const Placed& capsule : level().capsules) {
            shapes_.push_back(
                std::make_unique<btCapsuleShape>(CapsuleRadius, CapsuleHeight - 2 * CapsuleRadius));
            add(*shapes_.back(), capsule.position, btQuaternion::getIdentity());
        }
        world_.performDiscreteCollisionDetection();
    }
    ~BulletLevel() {
        for (const auto& object : objects_) {
            world_.removeCollisionObject(object.get());
        }
    }

    std::size_t castAll() {
        std::size_t hits = 0;
        for (const Ray& ray : level().rays) {
            // The end point worked out as the engine does, so both cast the very same segment.
            const Vector3 end = ray.origin + ray.direction.normalized() * RayLength;
            const btVector3 from(ray.origin.x, ray.origin.y, ray.origin.z);
            const btVector3 to(end.x, end.y, end.z);
            btCollisionWorld::AllHitsRayResultCallback callback(from, to);
            world_.rayTest(from, to, callback);
            hits += static_cast<std::size_t>(callback.m_collisionObjects.size());
        }
        return hits;
    }

    // A physics step as the engine takes one, with nothing handed over.
    void step() {
        world_.stepSimulation(btScalar(PhysicsSystem::FixedStep), 0, btScalar(PhysicsSystem::FixedStep));
    }

  private:
    void add(btCollisionShape& shape, Vector3 position, const btQuaternion& rotation) {
        auto object = std::make_unique<btCollisionObject>();
        object->setCollisionShape(&shape);
        object->setWorldTransform(btTransform(rotation, btVector3(position.x, position.y, position.z)));
        object->setCollisionFlags(object->getCollisionFlags() | btCollisionObject::CF_STATIC_OBJECT);
        world_.addCollisionObject(object.get());
        object->forceActivationState(ISLAND_SLEEPING);
        objects_.push_back(std::move(object));
    }

    btDefaultCollisionConfiguration configuration_;
    btCollisionDispatcher dispatcher_;
    btDbvtBroadphase broadphase_;
    btSequentialImpulseConstraintSolver solver_;
    btDiscreteDynamicsWorld world_;
    std::vector<std::unique_ptr<btCollisionShape>> shapes_;
    std::vector<std::unique_ptr<btCollisionObject>> objects_;
};

void BM_RaycastAllThroughEngine(benchmark::State& state) {
    EngineLevel engineLevel;
    BulletLevel bulletLevel;
    // The engine reports what Bullet does, less the phantom hits it drops (PhysicsQueries.h): a few.
    const std::size_t bare = bulletLevel.castAll();
    const std::size_t ours = engineLevel.castAll();
    if (ours > bare || bare - ours > bare / 100) {
        state.SkipWithError("the engine and bare Bullet disagree on the hits");
        return;
    }
    for (auto _ : state) {
        benchmark::DoNotOptimize(engineLevel.castAll());
    }
    state.SetItemsProcessed(state.iterations() * RayCount);
    state.counters["hits_per_ray"] = static_cast<double>(ours) / RayCount;
    state.counters["phantoms_dropped"] = static_cast<double>(bare - ours);
}
BENCHMARK(BM_RaycastAllThroughEngine)->Unit(benchmark::kMicrosecond);

void BM_RaycastAllThroughBareBullet(benchmark::State& state) {
    BulletLevel bulletLevel;
    const std::size_t expected = bulletLevel.castAll();
    for (auto _ : state) {
        benchmark::DoNotOptimize(bulletLevel.castAll());
    }
    state.SetItemsProcessed(state.iterations() * RayCount);
    state.counters["hits_per_ray"] = static_cast<double>(expected) / RayCount;
}
BENCHMARK(BM_RaycastAllThroughBareBullet)->Unit(benchmark::kMicrosecond);

// The physics step of the level with nothing moving: what the engine hands Bullet (nothing) and Bullet's
// own step, against the bare world's step alone.
void BM_PhysicsStepOfTheStaticLevel(benchmark::State& state) {
    EngineLevel engineLevel;
    for (auto _ : state) {
        // The clock stands, so each call steps one fixed step, as a frame at 60 Hz does.
        engineLevel.physics().physicsStep();
    }
    state.SetItemsProcessed(state.iterations() * (BoxCount + CapsuleCount));
}
BENCHMARK(BM_PhysicsStepOfTheStaticLevel)->Unit(benchmark::kMicrosecond);

void BM_PhysicsStepOfTheStaticLevelInBareBullet(benchmark::State& state) {
    BulletLevel bulletLevel;
    for (auto _ : state) {
        bulletLevel.step();
    }
    state.SetItemsProcessed(state.iterations() * (BoxCount + CapsuleCount));
}
BENCHMARK(BM_PhysicsStepOfTheStaticLevelInBareBullet)->Unit(benchmark::kMicrosecond);

// What a frame of the same level costs, nothing moving.
void BM_FrameOfTheStaticLevel(benchmark::State& state) {
    EngineLevel engineLevel;
    for (auto _ : state) {
        engineLevel.engine().step();
    }
    state.SetItemsProcessed(state.iterations() * (BoxCount + CapsuleCount));
}
BENCHMARK(BM_FrameOfTheStaticLevel)->Unit(benchmark::kMicrosecond);

constexpr int IdleCount = 10'000;
constexpr int IdleRow = 100;
constexpr float IdleSpacing = 2.f;  // metres between box centres: 1 m boxes that do not touch

// A behaviour with no per-frame hook: scenery scripts that only answer messages.
class Idle : public Behaviour {
  public:
    static void describe(TypeBuilder<Idle>&) {}
};

Vector3 idlePosition(int i) {
    const int column = i % IdleRow;
    const int row = i / IdleRow;
    return {IdleSpacing * static_cast<float>(column), 0.5f, IdleSpacing * static_cast<float>(row)};
}

// Bullet rebalances its broadphase tree of resting objects over its first couple of hundred steps after
// they join (about 50 us a step for 10,000 of them: a one-off price of a scene load). The idle benchmarks
// measure the frames after it, whatever number of iterations the library picks.
constexpr int SettlingFrames = 300;

// The idle scene in an engine with the physics system, after it has settled; empty for count 0.
class IdleScene {
  public:
    explicit IdleScene(int count) : engine_(benchSettings()) {
        registerPhysicsTypes(engine_.types());
        engine_.types().add<Idle>("Idle");
        physics_ = &engine_.addSystem(std::make_unique<PhysicsSystem>(engine_));
        World& world = engine_.world();
        for (int i = 0; i < count; ++i) {
            GameObject& object = *world.createObject("Crate");
            object.setActive(false);
            object.transform().setPosition(idlePosition(i));
            object.addComponent<BoxCollider>();
            object.addComponent<Idle>();
            object.setActive(true);
        }
        for (int frame = 0; frame < SettlingFrames; ++frame) {
            engine_.step();
        }
    }

    Engine& engine() { return engine_; }
    PhysicsSystem& physics() { return *physics_; }

  private:
    Engine engine_;
    PhysicsSystem* physics_ = nullptr;
};

void BM_FrameOfAnEmptyScene(benchmark::State& state) {
    IdleScene scene(0);
    for (auto _ : state) {
        scene.engine().step();
    }
}
BENCHMARK(BM_FrameOfAnEmptyScene)->Unit(benchmark::kMicrosecond);

void BM_FrameOfTenThousandIdleColliders(benchmark::State& state) {
    IdleScene scene(IdleCount);
    for (auto _ : state) {
        scene.engine().step();
    }
    state.SetItemsProcessed(state.iterations() * IdleCount);
}
BENCHMARK(BM_FrameOfTenThousandIdleColliders)->Unit(benchmark::kMicrosecond);

void BM_PhysicsStepOfTenThousandIdleColliders(benchmark::State& state) {
    IdleScene scene(IdleCount);
    for (auto _ : state) {
        scene.physics().physicsStep();
    }
    state.SetItemsProcessed(state.iterations() * IdleCount);
}
BENCHMARK(BM_PhysicsStepOfTenThousandIdleColliders)->Unit(benchmark::kMicrosecond);

// The same 10,000 boxes straight in Bullet, resting, stepped with nothing handed over.
void BM_PhysicsStepOfTenThousandBoxesInBareBullet(benchmark::State& state) {
    btDefaultCollisionConfiguration configuration;
    btCollisionDispatcher dispatcher(&configuration);
    btDbvtBroadphase broadphase;
    btSequentialImpulseConstraintSolver solver;
    btDiscreteDynamicsWorld world(&dispatcher, &broadphase, &solver, &configuration);
    world.setForceUpdateAllAabbs(false);
    btBoxShape shape(btVector3(0.5, 0.5, 0.5));
    std::vector<std::unique_ptr<btCollisionObject>> objects;
    for (int i = 0; i < IdleCount; ++i) {
        const Vector3 at = idlePosition(i);
        auto object = std::make_unique<btCollisionObject>();
        object->setCollisionShape(&shape);
        object->setWorldTransform(btTransform(btQuaternion::getIdentity(), btVector3(at.x, at.y, at.z)));
        object->setCollisionFlags(object->getCollisionFlags() | btCollisionObject::CF_STATIC_OBJECT);
        world.addCollisionObject(object.get());
        object->forceActivationState(ISLAND_SLEEPING);
        objects.push_back(std::move(object));
    }
    const btScalar step(PhysicsSystem::FixedStep);
    for (int frame = 0; frame < SettlingFrames; ++frame) {
        world.stepSimulation(step, 0, step);
    }
    for (auto _ : state) {
        world.stepSimulation(step, 0, step);
    }
    for (const auto& object : objects) {
        world.removeCollisionObject(object.get());
    }
    state.SetItemsProcessed(state.iterations() * IdleCount);
}
BENCHMARK(BM_PhysicsStepOfTenThousandBoxesInBareBullet)->Unit(benchmark::kMicrosecond);

}  // namespace salvo::bench
