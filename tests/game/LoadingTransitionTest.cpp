// The loading-screen transition as its owners run it: background load with activation withheld,
// permission at 0.9, the new scene replacing the owner's, frame-by-frame waits that ignore the time scale,
// and a spinner that turns a fixed step per frame about its own backward axis.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <numbers>
#include <string>
#include <utility>
#include <vector>

#include "engine/content/SceneManager.h"
#include "engine/runtime/Engine.h"
#include "engine/scene/Behaviour.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/TypeBuilder.h"
#include "engine/scene/World.h"
#include "game/GameSetup.h"
#include "game/level/LoadingTransition.h"
#include "tests/game/GameTestSupport.h"

namespace salvo::testing {
namespace {

// Stands in for the four owners: a designer spinner field and the routine operation by its scene name.
class TransitionOwner : public Behaviour {
  public:
    ObjectRef loadingcircle;

    Routine loadingcircles(std::string scene) {
        return loadingTransition(*this, std::move(scene), loadingcircle);
    }

    static void describe(TypeBuilder<TransitionOwner>& type) {
        type.field("loadingcircle", &TransitionOwner::loadingcircle)
            .operation<&TransitionOwner::loadingcircles>("loadingcircles");
    }
};

void expectNear(Vector3 actual, Vector3 expected) {
    EXPECT_NEAR(actual.x, expected.x, 1e-4f);
    EXPECT_NEAR(actual.y, expected.y, 1e-4f);
    EXPECT_NEAR(actual.z, expected.z, 1e-4f);
}

float radians(float degrees) {
    return degrees * std::numbers::pi_v<float> / 180.f;
}

class LoadingTransitionTest : public ::testing::Test {
  protected:
    LoadingTransitionTest() : engine(quietSettings("transition")) {
        setUpEngine(engine);
        engine.types().add<TransitionOwner>("TransitionOwner");
    }
    void SetUp() override {
        ASSERT_TRUE(engine.scenes().loadSceneNow("Armory"));
        ObjectRef ownerObject = engine.world().find("Owner");
        ASSERT_TRUE(ownerObject);
        owner = ownerObject->getComponent<TransitionOwner>();
        spinner = engine.world().find("Spinner");
        ASSERT_TRUE(owner && spinner);
        engine.step();
    }
    void TearDown() override { printLogIfFailed(engine); }
    std::size_t errors() { return engine.log().count(LogLevel::Error); }

    Engine engine;
    Ref<TransitionOwner> owner;
    ObjectRef spinner;
};

TEST_F(LoadingTransitionTest, PermissionIsGivenOnlyOnceTheLoadHoldsAtNineTenths) {
    const SceneLoadHandle load = engine.scenes().loadSceneAsync("Battlefield");
    load->setAllowSceneActivation(false);
    EXPECT_TRUE(advanceLoadingTransition(*load, {}));
    EXPECT_FALSE(load->allowSceneActivation()) << "still reading at progress 0";

    engine.step();  // read and checked: the load holds
    ASSERT_EQ(load->progress(), 0.9f);
    EXPECT_EQ(engine.scenes().activeSceneName(), "Armory");
    EXPECT_TRUE(advanceLoadingTransition(*load, {}));
    EXPECT_TRUE(load->allowSceneActivation());

    engine.step();
    EXPECT_EQ(engine.scenes().activeSceneName(), "Battlefield");
    EXPECT_FALSE(advanceLoadingTransition(*load, {})) << "a finished load ends the transition";
    EXPECT_EQ(errors(), 0u);
}

TEST_F(LoadingTransitionTest, TheNewSceneReplacesTheOwnersSceneAtAnyTimeScale) {
    for (const double timeScale : {1.0, 0.0}) {
        SCOPED_TRACE(timeScale);
        ASSERT_TRUE(engine.scenes().loadSceneNow("Armory"));
        ObjectRef ownerObject = engine.world().find("Owner");
        ASSERT_TRUE(ownerObject);
        owner = ownerObject->getComponent<TransitionOwner>();
        engine.step();
        ASSERT_TRUE(engine.clock().setTimeScale(timeScale));
        const std::size_t routinesBefore = engine.routines().count();

        const RoutineHandle routine = owner->startRoutine("loadingcircles", Value("Battlefield"));
        ASSERT_FALSE(routine.empty());
        EXPECT_TRUE(owner->routineRunning(routine));
        EXPECT_EQ(engine.scenes().activeSceneName(), "Armory") << "the current scene keeps running";

        engine.step();  // the load is read, permission given, and the switch made at the end of the frame
        EXPECT_EQ(engine.scenes().activeSceneName(), "Battlefield");
        EXPECT_TRUE(engine.world().find("Arrival"));
        EXPECT_FALSE(ownerObject) << "the owner goes with its scene";
        EXPECT_FALSE(owner);
        EXPECT_EQ(engine.routines().count(), routinesBefore) << "the routine ends with its owner";
        engine.run(3);
        EXPECT_EQ(engine.scenes().activeSceneName(), "Battlefield");
    }
    EXPECT_EQ(errors(), 0u);
}

TEST_F(LoadingTransitionTest, TheSpinnerTurnsTenDegreesPerFrameAboutItsOwnBackwardAxis) {
    // A scene outside the build never loads, so the transition (and the spinner) runs on in the current
    // scene: the load failure is the only error line.
    owner->startRoutine("loadingcircles", Value("Nowhere"));
    // The first turn is made at once, in the frame the transition starts. Its parent is yawed +90, so the
    // spinner's local up (sin 10, cos 10, 0) is, in the world, (0, cos 10, -sin 10); its forward stays the
    // parent's forward, world +X.
    const float s = std::sin(radians(10.f));
    const float c = std::cos(radians(10.f));
    expectNear(spinner->transform().up(), Vector3{0.f, c, -s});
    expectNear(spinner->transform().right(), Vector3{0.f, -s, -c});
    expectNear(spinner->transform().forward(), Vector3{1.f, 0.f, 0.f});

    int turns = 1;
    for (const double realStep : {1.0 / 60.0, 0.25, 1.0 / 1000.0, 2.0, 1.0 / 30.0}) {
        engine.step(realStep);
        ++turns;
        SCOPED_TRACE(turns);
        const float angle = radians(10.f * static_cast<float>(turns));
        expectNear(spinner->transform().localRotation() * Vector3::up(),
                   Vector3{std::sin(angle), std::cos(angle), 0.f});
        expectNear(spinner->transform().forward(), Vector3{1.f, 0.f, 0.f});
    }
    EXPECT_EQ(engine.scenes().activeSceneName(), "Armory");
    EXPECT_EQ(errors(), 1u);
    EXPECT_TRUE(engine.log().contains(LogLevel::Error, "Nowhere"));
}

}  // namespace
}  // namespace salvo::testing
