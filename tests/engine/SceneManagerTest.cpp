/*
 * Loads scenes through the engine and checks when the active scene really changes. loadSceneNow
 * switches at once, loadScene waits for the next engine.step, and a background load can be held
 * back until activation is allowed. Each test starts from First, so a switch or a refused load
 * shows in activeSceneName and in the objects that world still finds.
 */
#include <gtest/gtest.h>

#include "EngineFixture.h"
#include "engine/content/SceneManager.h"

namespace salvo::testing {
namespace {

class SceneManagerTest : public EngineTest {
  protected:
    SceneManagerTest() : EngineTest(SALVO_TEST_DIR "/engine/fixtures/manager") {}
    SceneManager& scenes() { return engine.scenes(); }
};

TEST_F(SceneManagerTest, ABackgroundLoadHoldsAtNineTenthsUntilAllowedThenReplacesTheScene) {
    ASSERT_TRUE(scenes().loadSceneNow("First"));
    EXPECT_EQ(scenes().activeSceneName(), "First");
    EXPECT_EQ(scenes().activeSceneBuildIndex(), 0);
    ObjectRef keeper = world.find("Keeper");
    ObjectRef plain = world.find("Plain");
    ASSERT_TRUE(keeper && plain);
    // Only keeper is marked to outlive the switch, so the handle checks after activation tell it
    // apart from plain.
    world.keepAlive(keeper);
    engine.run(3);

    SceneLoadHandle load = scenes().loadSceneAsync("Second");
    // Set before the first step, since a load free to activate could finish before the wait at 0.9
    // is seen.
    load->setAllowSceneActivation(false);
    EXPECT_FLOAT_EQ(load->progress(), 0.f);
    for (int frame = 0; frame < 20; ++frame) {
        engine.step();
        ASSERT_EQ(load->progress(), 0.9f) << frame;  // exactly, as a single-precision float
        ASSERT_FALSE(load->isDone());
    }
    EXPECT_EQ(scenes().activeSceneName(), "First");
    EXPECT_TRUE(plain);

    load->setAllowSceneActivation(true);
    engine.step();
    EXPECT_TRUE(load->isDone());
    EXPECT_FLOAT_EQ(load->progress(), 1.f);
    EXPECT_EQ(scenes().activeSceneName(), "Second");
    EXPECT_EQ(scenes().activeSceneBuildIndex(), 1);
    EXPECT_DOUBLE_EQ(engine.clock().timeSinceSceneLoad(), 0.0);
    EXPECT_FALSE(plain);
    EXPECT_TRUE(keeper);
    ObjectRef arrival = world.find("Arrival");
    ASSERT_TRUE(arrival);
    // References in the new scene point at its own objects.
    EXPECT_EQ(arrival->getComponent<Probe>()->target, world.find("Other"));
    EXPECT_EQ(world.find("Other")->transform().position(), (Vector3{1.f, 2.f, 3.f}));
    EXPECT_EQ(errors(), 0u);
}

TEST_F(SceneManagerTest, AScenesWithErrorsOrOutsideTheBuildDoesNotLoad) {
    ASSERT_TRUE(scenes().loadSceneNow("First"));
    EXPECT_FALSE(scenes().loadScene("Broken"));
    EXPECT_TRUE(engine.log().contains(LogLevel::Error, "NoSuchBehaviour"));
    EXPECT_FALSE(scenes().loadScene("../scenes/First"));
    EXPECT_FALSE(scenes().loadScene(7));
    // A failed background load sets failed() and leaves isDone() false, so code waiting on
    // isDone() alone would keep waiting. First stays active with its objects intact.
    SceneLoadHandle load = scenes().loadSceneAsync("Broken");
    engine.run(3);
    EXPECT_TRUE(load->failed());
    EXPECT_FALSE(load->isDone());
    EXPECT_EQ(scenes().activeSceneName(), "First");
    EXPECT_TRUE(world.find("Plain"));
}

TEST_F(SceneManagerTest, LoadingByBuildIndexSwitchesAtTheEndOfTheFrame) {
    ASSERT_TRUE(scenes().loadSceneNow("First"));
    ASSERT_TRUE(scenes().loadScene(1));
    EXPECT_EQ(scenes().activeSceneName(), "First");
    engine.step();
    EXPECT_EQ(scenes().activeSceneName(), "Second");
    EXPECT_FALSE(world.find("Keeper"));  // not kept alive this time
}

}  // namespace
}  // namespace salvo::testing
