// The player template's colliders on the agents' sight layers: an agent sees a player built from the real
// template and not through a wall; a friendly agent the player never hurt looks through him, never at him;
// and the player kit's own rays, sweeps and camera still pass the player's own colliders.

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "engine/content/SceneLoader.h"
#include "engine/content/SceneManager.h"
#include "engine/core/VirtualInput.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/CapsuleCollider.h"
#include "engine/physics/Collider.h"
#include "engine/runtime/Engine.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/World.h"
#include "game/GameSetup.h"
#include "game/ai/AI.h"
#include "game/camera/CameraControl.h"
#include "kits/npc/NPCRegistry.h"
#include "kits/player/FPSWalker.h"
#include "kits/player/PlayerControls.h"
#include "kits/player/PlayerHealth.h"
#include "kits/player/RaycastFire.h"
#include "tests/game/GameTestSupport.h"

namespace salvo::testing {
namespace {

// A floor, the registry, the player from its template at the origin facing +z, an enemy soldier 12 m ahead
// facing him, and a companion 3 m behind him facing the same way, all from the content's templates.
constexpr const char* SceneText = R"({"objects": [
  {"name": "Floor", "position": [0, -0.5, 0], "components": [{"type": "BoxCollider", "fields": {"size": [40, 1, 40]}}]},
  {"name": "NPC Manager", "components": [{"type": "NPCRegistry"}]},
  {"template": "Player", "id": "player"},
  {"template": "EnemySoldier", "name": "Soldier", "position": [1, 0, 12], "rotation": [0, 180, 0]},
  {"template": "Companion", "name": "Friend", "position": [0, 0, -3]}
]})";

class PlayerTemplateSightTest : public ::testing::Test {
  protected:
    PlayerTemplateSightTest() : engine(quietSettings()) { setUpEngine(engine); }
    void SetUp() override {
        const std::filesystem::path file = std::filesystem::temp_directory_path() /
                                           ("salvo-player-sight-" + std::to_string(getpid()) + ".json");
        std::ofstream(file) << SceneText;
        SceneLoadResult loaded = SceneManager::of(engine).loader().loadFile(file);
        std::filesystem::remove(file);
        ASSERT_TRUE(loaded.prototype) << (loaded.errors.empty() ? "" : loaded.errors.front().text());
        world.instantiate(*loaded.prototype);
        engine.step();
        player = world.find("Player");
        ASSERT_TRUE(player);
        soldier = world.find("Soldier")->getComponent<AI>();
        friendly = world.find("Friend")->getComponent<AI>();
        ASSERT_TRUE(soldier && friendly);
        ASSERT_TRUE(soldier->registered() && friendly->registered());
        // Past the spawn grace.
        for (int i = 0; i < 90; ++i) {
            engine.step();
        }
    }
    void TearDown() override { printLogIfFailed(engine); }

    // The pass the watch routine makes: the closest-target query, then the sight test.
    static void perceive(AI& ai) {
        ai.registry->FindClosestTarget(ai.object(), ai, ai.transform().position(), ai.attackRangeAmt,
                                       ai.factionNum);
        ai.CanSeeTarget();
    }
    bool hitThePlayersBody(const AI& ai) const {
        const Ref<CapsuleCollider> body = player->getComponent<CapsuleCollider>();
        for (const RaycastHit& hit : ai.hits) {
            if (hit.collider && hit.collider.id() == body.id()) {
                return true;
            }
        }
        return false;
    }

    Engine engine;
    World& world = engine.world();
    ObjectRef player;
    Ref<AI> soldier;
    Ref<AI> friendly;
};

TEST_F(PlayerTemplateSightTest, AnEnemySeesThePlayersBodyAndNotThroughAWall) {
    perceive(*soldier);
    ASSERT_EQ(soldier->target, player);
    EXPECT_TRUE(soldier->targetVisible);
    EXPECT_TRUE(hitThePlayersBody(*soldier)) << "the body capsule is on a sight layer";

    ObjectRef wall = world.createObject("Wall");
    wall->transform().setPosition({0.f, 1.5f, 6.f});
    wall->addComponent<BoxCollider>()->setSize({8.f, 3.f, 0.4f});
    engine.step();
    perceive(*soldier);
    EXPECT_FALSE(soldier->targetVisible);
    EXPECT_TRUE(soldier->sightBlocked);
    EXPECT_TRUE(hitThePlayersBody(*soldier)) << "the ray goes on past the wall to the body";
}

TEST_F(PlayerTemplateSightTest, AFriendThePlayerNeverHurtIsBlockedByHisBodyUntilHurt) {
    // The closest-target query never gives a friend the player: he is given by hand, as a hit would.
    friendly->target = player;
    friendly->targetEyeHeight = 0.25f * friendly->playerCapsuleHeight();
    friendly->CanSeeTarget();
    EXPECT_TRUE(hitThePlayersBody(*friendly));
    EXPECT_FALSE(friendly->targetVisible);
    friendly->playerAttacked = true;
    friendly->CanSeeTarget();
    EXPECT_TRUE(friendly->targetVisible);
}

TEST_F(PlayerTemplateSightTest, ThePlayersOwnRaysSweepsAndCameraPassHisOwnColliders) {
    const Ref<FPSWalker> walker = player->getComponent<FPSWalker>();
    const Ref<PlayerHealth> health = player->getComponent<PlayerHealth>();
    const Ref<CameraControl> camera = world.findObjectOfType<CameraControl>();
    ASSERT_TRUE(walker && health && camera);
    struct Mask {
        std::string what;
        LayerMask bits;
    };
    std::vector<Mask> masks = {
        {"the walker's sweeps", static_cast<LayerMask>(walker->collisionMask) & ~layerBit(player->layer())},
        {"the use ray", static_cast<LayerMask>(health->useMask)},
        {"the camera's clip", static_cast<LayerMask>(camera->clipMask)},
    };
    for (const Ref<RaycastFire>& fire : player->getComponentsInChildren<RaycastFire>(true)) {
        masks.push_back({fire->gameObject().name(), static_cast<LayerMask>(fire->hitMask)});
    }
    ASSERT_EQ(masks.size(), 5u) << "the knife's and the rifle butt's rays";
    const List<Ref<Collider>> own = player->getComponentsInChildren<Collider>(true);
    ASSERT_EQ(own.count(), 2) << "the body capsule and the lean collider";
    for (const Ref<Collider>& collider : own) {
        const LayerMask bit = layerBit(collider->gameObject().layer());
        EXPECT_NE(AI::SightLayers & bit, 0u) << collider->gameObject().name() << " is seen by the agents";
        for (const Mask& mask : masks) {
            EXPECT_EQ(mask.bits & bit, 0u) << mask.what << " meets " << collider->gameObject().name();
        }
    }

    // Walking ahead for a second, nothing of his own holds him back.
    const Vector3 before = player->transform().position();
    engine.system<VirtualInput>()->setAxis(PlayerControls::MoveY, 1.f);
    for (int i = 0; i < 60; ++i) {
        engine.step();
    }
    EXPECT_GT(player->transform().position().z - before.z, 2.f);
}

}  // namespace
}  // namespace salvo::testing
