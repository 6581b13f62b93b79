#include <gtest/gtest.h>

#include "engine/runtime/Engine.h"
#include "game/GameSetup.h"
#include "game/level/GameManager.h"
#include "kits/npc/HeadshotRelay.h"

namespace salvo::testing {
namespace {

// The engine as the game sets it up counts the NPC kit's head shots into the level's shared count.
TEST(HeadshotCountTest, TheKitsHeadShotsReachTheSharedCount) {
    EngineSettings settings;
    settings.echoLog = false;
    Engine engine(settings);
    setUpEngine(engine);
    const int before = GameManager::Headshots;
    EXPECT_TRUE(engine.system<HeadshotRelay>()->report());
    EXPECT_TRUE(engine.system<HeadshotRelay>()->report());
    EXPECT_EQ(GameManager::Headshots, before + 2);
    GameManager::Headshots = before;
}

}  // namespace
}  // namespace salvo::testing
