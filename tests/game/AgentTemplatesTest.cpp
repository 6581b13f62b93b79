// The agent templates of the content folder (an enemy soldier, a zombie, a friendly companion): each loads,
// comes into play on the test level, registers, and carries what the agent and the NPC kit rely on.

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "engine/content/SceneLoader.h"
#include "engine/content/SceneManager.h"
#include "engine/physics/Collider.h"
#include "engine/physics/PhysicsSystem.h"
#include "kits/npc/BodyPartDamage.h"
#include "kits/npc/NPCAttack.h"
#include "tests/game/AgentTestSupport.h"

namespace salvo::testing {
namespace {

TEST_F(AgentTest, TheAgentTemplatesCarryWhatTheAgentAndTheKitRelyOn) {
    struct Case {
        const char* name;
        int faction;
        bool melee;
    };
    start();
    for (const Case& c :
         {Case{"EnemySoldier", 2, false}, Case{"ZombieAgent", 2, true}, Case{"Companion", 1, false}}) {
        SCOPED_TRACE(c.name);
        // A one-object scene that places the template, read as the game reads its scenes.
        const std::filesystem::path file = std::filesystem::temp_directory_path() /
                                           ("salvo-agent-template-" + std::to_string(getpid()) + ".json");
        std::ofstream(file) << R"({"objects": [{"template": ")" << c.name << R"("}]})";
        SceneLoadResult loaded = SceneManager::of(engine).loader().loadFile(file);
        std::filesystem::remove(file);
        ASSERT_TRUE(loaded.prototype) << (loaded.errors.empty() ? "" : loaded.errors.front().message);
        const std::vector<ObjectRef> placed = world.instantiate(*loaded.prototype);
        ASSERT_EQ(placed.size(), 1u);
        GameObject& root = *placed.front();
        frames(1);
        const Ref<AI> ai = root.getComponent<AI>();
        ASSERT_TRUE(ai);
        EXPECT_TRUE(ai->registered());
        EXPECT_EQ(ai->factionNum, c.faction);
        EXPECT_TRUE(ai->agent);
        ASSERT_TRUE(ai->attackComponent());
        EXPECT_EQ(ai->attackComponent()->melee, c.melee);
        EXPECT_TRUE(root.getComponent<CharacterDamage>());
        EXPECT_EQ(root.getComponentsInChildren<BodyPartDamage>().count(), 2);
        for (const Ref<Collider>& collider : ai->colliders) {
            EXPECT_NE(ai->searchMask & layerBit(collider->gameObject().layer()), 0u)
                << collider->gameObject().name();
        }
        // A round at chest or head height meets that body part, not the body's capsule around it, so the
        // player's aim decides the damage and the head shot.
        PhysicsSystem& physics = *engine.system<PhysicsSystem>();
        const Vector3 at = root.transform().position();
        for (const auto& [height, part] : {std::pair{1.2f, "Chest"}, std::pair{1.7f, "Head"}}) {
            const std::optional<RaycastHit> hit =
                physics.raycast(at + Vector3{0.f, height, -5.f}, Vector3{0.f, 0.f, 1.f}, 10.f);
            ASSERT_TRUE(hit && hit->object) << part;
            EXPECT_EQ(hit->object->name(), part);
        }
        // The hit reaction's animator is the first child's, and it is the model the agent animates.
        ASSERT_GE(root.childCount(), 1);
        EXPECT_EQ(ai->objectWithAnims, root.child(0));
        const Ref<Animator> animator = ai->animator();
        ASSERT_TRUE(animator);
        for (const char* parameter : {"AnimState", "Attack", "animjurk", "idle"}) {
            EXPECT_TRUE(animator->hasParameter(parameter)) << parameter;
        }
        animator->setInteger("AnimState", 3);
        animator->setInteger("animjurk", 1);
        animator->setTrigger("Attack");
        animator->setBool("idle", true);
        world.destroy(placed.front());
        frames(1);
    }
    EXPECT_EQ(errors(), 0u);
}

}  // namespace
}  // namespace salvo::testing
