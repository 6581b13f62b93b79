// What a frame of the player costs in third person: the walker's capsule sweeps, the look, the weapons,
// the camera with its line-of-sight sphere cast, all in one engine frame of a small yard (a floor and 60
// walls, the camera's view blocked behind the player), against the bare Bullet work that frame stands on
// in the same run: one capsule sweep of the character's move and one sphere sweep of the camera's line
// of sight, cast in a Bullet world built the same way. The ratio of the two is the player's overhead.

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <memory>
#include <random>
#include <vector>

#include <btBulletCollisionCommon.h>

#include "bench/BenchSupport.h"
#include "engine/animation/Animator.h"
#include "engine/core/VirtualInput.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/CapsuleCollider.h"
#include "engine/physics/PhysicsSystem.h"
#include "engine/physics/Rigidbody.h"
#include "engine/scene/GameObject.h"
#include "engine/store/PreferenceStore.h"
#include "game/GameSetup.h"
#include "game/camera/CameraControl.h"
#include "kits/player/CameraAnimation.h"
#include "kits/player/FPSWalker.h"
#include "kits/player/GunSway.h"
#include "kits/player/IronSights.h"
#include "kits/player/MouseLook.h"
#include "kits/player/PlayerHealth.h"
#include "kits/player/PlayerInput.h"
#include "kits/player/WeaponBehaviour.h"
#include "kits/player/WeaponsManager.h"

namespace salvo::bench {

constexpr int PlayerLayer = 8;
constexpr int WallCount = 60;
constexpr float HalfYard = 30.f;

struct Wall {
    Vector3 position;
    Vector3 size;
};

// The same yard on every run; the player walks inside a room of four walls 3 m from its middle, so that
// the orbiting camera's line of sight is blocked wherever it looks from.
const std::vector<Wall>& walls() {
    static const std::vector<Wall> built = [] {
        std::vector<Wall> w;
        std::mt19937 random(20241224u);
        const auto uniform = [&](float low, float high) {
            return std::uniform_real_distribution<float>(low, high)(random);
        };
        w.push_back({{0.f, 1.5f, -3.1f}, {6.4f, 3.f, 0.2f}});
        w.push_back({{0.f, 1.5f, 3.1f}, {6.4f, 3.f, 0.2f}});
        w.push_back({{-3.1f, 1.5f, 0.f}, {0.2f, 3.f, 6.4f}});
        w.push_back({{3.1f, 1.5f, 0.f}, {0.2f, 3.f, 6.4f}});
        while (static_cast<int>(w.size()) < WallCount) {
            const Vector3 size{uniform(0.5f, 6.f), uniform(1.f, 3.f), uniform(0.2f, 6.f)};
            const Vector3 at{uniform(-HalfYard, HalfYard), size.y / 2.f, uniform(-HalfYard, HalfYard)};
            if (std::abs(at.x) < 8.f && std::abs(at.z) < 8.f) {
                continue;  // the player's ground stays open
            }
            w.push_back({at, size});
        }
        return w;
    }();
    return built;
}

// The player template's rig in code, walking forward in third person with its view blocked behind.
class PlayerYard {
  public:
    PlayerYard() : engine_(benchSettings()) {
        setUpEngine(engine_);
        engine_.store().setFloat(MouseLook::SensitivityKey, 2.f);
        World& world = engine_.world();
        ObjectRef floor = world.createObject("Floor");
        floor->transform().setPosition({0.f, -0.5f, 0.f});
        floor->addComponent<BoxCollider>()->setSize({2.f * HalfYard, 1.f, 2.f * HalfYard});
        for (const Wall& wall : walls()) {
            ObjectRef object = world.createObject("Wall");
            object->transform().setPosition(wall.position);
            object->addComponent<BoxCollider>()->setSize(wall.size);
        }
        buildPlayer(world);
        VirtualInput& input = *engine_.system<VirtualInput>();
        input.press("Toggle Camera");
        engine_.step();
        input.release("Toggle Camera");
        for (int i = 0; i < 120; ++i) {
            engine_.step();  // settled in third person, pulled in by the wall
        }
        // A circle of about 2 m: forward at 2 m/s turning 60 degrees a second, so that the walker sweeps and
        // the orbit follows every frame, and the player stays in the yard however long the run.
        input.setAxis("Vertical", 0.5f);
        input.setAxis("Mouse X", 0.5f);
    }

    void frame() { engine_.step(); }
    const CameraControl& camera() const { return *camera_; }

  private:
    void buildPlayer(World& world) {
        ObjectRef player = world.createObject("Player");
        player->setActive(false);
        player->setLayer(PlayerLayer);
        player->addComponent<CapsuleCollider>();
        Rigidbody& body = *player->addComponent<Rigidbody>();
        body.isKinematic = true;
        body.useGravity = false;
        player->addComponent<PlayerInput>();
        FPSWalker& walker = *player->addComponent<FPSWalker>();
        PlayerHealth& health = *player->addComponent<PlayerHealth>();
        IronSights& sights = *player->addComponent<IronSights>();
        ObjectRef lean = world.createObject("Lean Point", player);
        ObjectRef pivot = world.createObject("Look Pivot", lean);
        pivot->transform().setLocalPosition({0.f, 1.6f, 0.f});
        MouseLook& look = *pivot->addComponent<MouseLook>();
        pivot->addComponent<CameraAnimation>()->walkerObject = player;
        ObjectRef cameraObject = world.createObject("Main Camera", pivot);
        cameraObject->addComponent<Animator>()->states.push_back(AnimatorStateRecord{"Still", 1.f, true, 0});
        camera_ = &*cameraObject->addComponent<CameraControl>();
        ObjectRef weapon = world.createObject("Weapon", cameraObject);
        WeaponsManager& weapons = *weapon->addComponent<WeaponsManager>();
        weapon->addComponent<GunSway>()->inputObject = player;
        for (int i = 0; i < 3; ++i) {
            ObjectRef gun = world.createObject("Gun", weapon);
            gun->addComponent<WeaponBehaviour>();
            weapons.weaponOrder.push_back(gun);
        }
        for (const ObjectRef& part : {lean, pivot, cameraObject, weapon}) {
            part->setLayer(PlayerLayer);
        }
        walker.leanPoint = lean;
        health.weaponObj = weapon;
        health.cameraObject = cameraObject;
        sights.weaponObject = weapon;
        sights.lookPivot = pivot;
        look.body = player;
        look.inputObject = player;
        weapons.playerObj = player;
        weapons.aimCamera = cameraObject;
        weapons.lookObject = pivot;
        camera_->playerObj = player;
        camera_->offset = {0.45f, 1.4f, 0.f};
        camera_->clipMask = static_cast<int>(~(1u << PlayerLayer));
        player->setActive(true);
    }

    Engine engine_;
    CameraControl* camera_ = nullptr;
};

// The yard straight in Bullet, and the two sweeps a player frame stands on.
class BulletYard {
  public:
    BulletYard()
        : dispatcher_(&configuration_),
          world_(&dispatcher_, &broadphase_, &configuration_),
          sphere_(0.3f),
          capsule_(0.4f, 1.0f) {
        add(std::make_unique<btBoxShape>(btVector3(HalfYard, 0.5f, HalfYard)), {0.f, -0.5f, 0.f});
        for (const Wall& wall : walls()) {
            add(std::make_unique<btBoxShape>(btVector3(wall.size.x, wall.size.y, wall.size.z) / 2),
                wall.position);
        }
        world_.performDiscreteCollisionDetection();
    }
    ~BulletYard() {
        for (const auto& object : objects_) {
            world_.removeCollisionObject(object.get());
        }
    }

    // The character's capsule moving a frame's walk, and the camera's 0.3 m sphere from the head back
    // 6.5 m into the wall: what the walker and the camera ask of Bullet at the least.
    bool sweeps() {
        const btQuaternion upright = btQuaternion::getIdentity();
        btCollisionWorld::ClosestConvexResultCallback move(btVector3(0, 0.9f, 0), btVector3(0, 0.9f, 0.07f));
        world_.convexSweepTest(&capsule_, btTransform(upright, btVector3(0, 0.91f, 0)),
                               btTransform(upright, btVector3(0, 0.91f, 0.07f)), move);
        btCollisionWorld::ClosestConvexResultCallback sight(btVector3(0, 1.75f, 0),
                                                            btVector3(0, 1.75f, -6.5f));
        world_.convexSweepTest(&sphere_, btTransform(upright, btVector3(0, 1.75f, 0)),
                               btTransform(upright, btVector3(0, 1.75f, -6.5f)), sight);
        return sight.hasHit() && !move.hasHit();
    }

  private:
    void add(std::unique_ptr<btCollisionShape> shape, Vector3 position) {
        auto object = std::make_unique<btCollisionObject>();
        object->setCollisionShape(shape.get());
        object->setWorldTransform(
            btTransform(btQuaternion::getIdentity(), btVector3(position.x, position.y, position.z)));
        world_.addCollisionObject(object.get());
        shapes_.push_back(std::move(shape));
        objects_.push_back(std::move(object));
    }

    btDefaultCollisionConfiguration configuration_;
    btCollisionDispatcher dispatcher_;
    btDbvtBroadphase broadphase_;
    btCollisionWorld world_;
    btSphereShape sphere_;
    btCapsuleShape capsule_;
    std::vector<std::unique_ptr<btCollisionShape>> shapes_;
    std::vector<std::unique_ptr<btCollisionObject>> objects_;
};

void BM_PlayerFrameThirdPerson(benchmark::State& state) {
    PlayerYard yard;
    if (!yard.camera().thirdPersonActive || !(yard.camera().targetDistance < 0.f)) {
        state.SkipWithError("the camera is not in third person behind the wall");
        return;
    }
    std::int64_t blocked = 0;
    for (auto _ : state) {
        yard.frame();
        blocked += yard.camera().targetDistance < 0.f ? 1 : 0;
    }
    state.SetItemsProcessed(state.iterations());
    // How often the line of sight was blocked (the camera pulled in) as the orbit came round.
    state.counters["blocked_share"] = static_cast<double>(blocked) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_PlayerFrameThirdPerson)->Unit(benchmark::kMicrosecond);

void BM_BareBulletCharacterSweepAndSphereCast(benchmark::State& state) {
    BulletYard yard;
    if (!yard.sweeps()) {
        state.SkipWithError("the bare sweeps do not meet the wall as the camera does");
        return;
    }
    for (auto _ : state) {
        benchmark::DoNotOptimize(yard.sweeps());
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_BareBulletCharacterSweepAndSphereCast)->Unit(benchmark::kMicrosecond);

}  // namespace salvo::bench
