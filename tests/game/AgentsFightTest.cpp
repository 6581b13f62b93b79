// The agent templates in a small level of their own (tests/game/fixtures/agents/scenes/AgentsFight.json): two
// enemy soldiers that spot the real player template standing still, close in and shoot him dead with their
// attack components' rays, and a hunting zombie that runs to him from behind and strikes. Nothing here
// deals damage itself.

#include <gtest/gtest.h>

#include <vector>

#include "engine/content/SceneManager.h"
#include "engine/core/Log.h"
#include "engine/navigation/NavigationSystem.h"
#include "engine/runtime/Engine.h"
#include "engine/scene/World.h"
#include "game/GameSetup.h"
#include "game/ai/AI.h"
#include "kits/npc/NPCAttack.h"
#include "kits/player/PlayerHealth.h"
#include "tests/game/GameTestSupport.h"

namespace salvo::testing {
namespace {

TEST(AgentsFightTest, SoldiersShootAStillPlayerDeadAndAHuntingZombieReachesHim) {
    EngineSettings settings = quietSettings();
    settings.step = 1.0 / 60.0;
    Engine engine(settings);
    setUpEngine(engine);
    SceneLoadResult loaded = SceneManager::of(engine).loader().loadFile(
        SALVO_TEST_DIR "/game/fixtures/agents/scenes/AgentsFight.json");
    ASSERT_TRUE(loaded.prototype) << (loaded.errors.empty() ? "" : loaded.errors.front().message);
    World& world = engine.world();
    world.instantiate(*loaded.prototype);
    engine.system<NavigationSystem>()->rebuild();

    const Ref<PlayerHealth> player = world.findObjectOfType<PlayerHealth>();
    ASSERT_TRUE(player);
    std::vector<Ref<AI>> soldiers;
    Ref<AI> zombie;
    for (const Ref<AI>& ai : world.findObjectsOfType<AI>()) {
        if (ai->huntPlayer) {
            zombie = ai;
        } else {
            soldiers.push_back(ai);
        }
    }
    ASSERT_EQ(soldiers.size(), 2u);
    ASSERT_TRUE(zombie);
    const auto distanceToPlayer = [&](const AI& ai) {
        return Vector3::distance(ai.transform().position(), player->transform().position());
    };

    float zombieClosest = 100.f;
    int frame = 0;
    for (; frame < 60 * 40 && !player->dead(); ++frame) {
        engine.step();
        zombieClosest = std::min(zombieClosest, distanceToPlayer(*zombie));
    }
    ASSERT_TRUE(player->dead()) << "hit points left: " << player->hitPoints;
    for (const Ref<AI>& soldier : soldiers) {
        EXPECT_GT(soldier->attackComponent()->shotsFired, 0) << soldier->gameObject().name();
        EXPECT_LT(distanceToPlayer(*soldier), soldier->shootRange) << "it closed in to shoot";
        EXPECT_EQ(soldier->target, player->object());
    }
    EXPECT_LT(zombieClosest, zombie->attackComponent()->meleeReach);
    EXPECT_GT(zombie->attackComponent()->shotsFired, 0) << "it struck";
    // The only error: the level has no controller to fail when the player dies.
    for (const LogLine& line : engine.log().lines()) {
        if (line.level == LogLevel::Error) {
            EXPECT_NE(line.text.find("no level controller"), std::string::npos) << line.text;
        }
    }
    std::printf("the player fell after %.1f s\n", frame / 60.0);
}

}  // namespace
}  // namespace salvo::testing
