/*
 * Pins down the order of hooks, delayed calls and routines within a frame, and how the clock turns
 * real steps into scaled and smoothed time. The tests drive the engine one step at a time and
 * compare what the probes wrote into the shared journal, clearing it between frames so that each
 * expectation covers one frame.
 */
#include <gtest/gtest.h>

#include "EngineFixture.h"

namespace salvo::testing {
namespace {

using ::testing::ElementsAre;

// Adds a delayed call and a routine to the journal's picture of one frame.
class Sequencer : public Probe {
  public:
    // The part before the first wait runs inside startRoutine, so it is noted before the first
    // update. Each later part takes one more frame, and the routine ends in the third.
    Routine Steps() {
        note("routine first step");
        co_await NextFrame{};
        note("routine");
        co_await NextFrame{};
        note("routine");
    }
    void start() override {
        Probe::start();
        // A delay of zero still does not call at once: Ping comes after this frame's update.
        invoke<&Probe::Ping>(0.0);
        startRoutine(Steps(), "Steps");
    }
    static void describe(TypeBuilder<Sequencer>&) {}
};

class FrameLoopTest : public EngineTest {
  protected:
    FrameLoopTest() { engine.types().add<Sequencer, Probe>("Sequencer"); }
};

TEST_F(FrameLoopTest, HooksRunInTheDocumentedFrameOrder) {
    ObjectRef object = world.createObject("a");
    // Added while inactive, so the journal is in place before awake and onEnable are called.
    object->setActive(false);
    Ref<Sequencer> s = object->addComponent<Sequencer>();
    s->journal = &journal;
    s->label = "a";
    object->setActive(true);
    EXPECT_THAT(journal, ElementsAre("a.awake", "a.onEnable"));

    journal.clear();
    engine.step();
    EXPECT_THAT(journal,
                ElementsAre("a.start", "a.routine first step", "a.update", "a.Ping", "a.lateUpdate"));

    journal.clear();
    engine.step();
    EXPECT_THAT(journal, ElementsAre("a.update", "a.routine", "a.lateUpdate"));

    journal.clear();
    // Destruction waits for the end of the step: the object still gets its whole frame, then
    // onDisable and onDestroy.
    world.destroy(object);
    engine.step();
    EXPECT_THAT(journal, ElementsAre("a.update", "a.routine", "a.lateUpdate", "a.onDisable", "a.onDestroy"));
}

TEST_F(FrameLoopTest, StartWaitsUntilTheBehaviourIsEnabledAndUpdatesFollowInSceneOrder) {
    Probe& first = probeOn("first");
    Probe& second = probeOn("second");
    // No step has run yet, so second is awake but not started.
    second.setEnabled(false);
    journal.clear();
    engine.step();
    EXPECT_THAT(journal, ElementsAre("first.start", "first.update", "first.lateUpdate"));

    journal.clear();
    // onEnable is called right here, before the step; start then comes ahead of all updates.
    second.setEnabled(true);
    engine.step();
    EXPECT_THAT(journal, ElementsAre("second.onEnable", "second.start", "first.update", "second.update",
                                     "first.lateUpdate", "second.lateUpdate"));
    (void)first;
}

TEST_F(FrameLoopTest, ClockFollowsTheTimeScale) {
    engine.step(0.5);
    EXPECT_DOUBLE_EQ(engine.clock().time(), 0.5);
    ASSERT_TRUE(engine.clock().setTimeScale(0.0));
    engine.step(0.5);
    EXPECT_DOUBLE_EQ(engine.clock().time(), 0.5);
    EXPECT_DOUBLE_EQ(engine.clock().deltaTime(), 0.0);
    EXPECT_DOUBLE_EQ(engine.clock().realDeltaTime(), 0.5);
    EXPECT_DOUBLE_EQ(engine.clock().realTime(), 1.0);
    EXPECT_EQ(engine.clock().frameCount(), 2);
    // A refused scale leaves the old one, here 0, in force. NaN needs its own case because every
    // ordered comparison with it is false.
    EXPECT_FALSE(engine.clock().setTimeScale(-1.0));
    EXPECT_FALSE(engine.clock().setTimeScale(std::nan("")));
    EXPECT_DOUBLE_EQ(engine.clock().timeScale(), 0.0);
    engine.clock().setTimeScale(2.0);
    // At scale 2 a real step of 0.25 adds 0.5, taking the time from 0.5 to 1.0.
    engine.step(0.25);
    EXPECT_DOUBLE_EQ(engine.clock().time(), 1.0);
    EXPECT_DOUBLE_EQ(engine.clock().timeSinceSceneLoad(), 1.0);
}

TEST_F(FrameLoopTest, SmoothedStepFollowsAChangeOfStepGradually) {
    for (int i = 0; i < 10; ++i) {
        engine.step(0.1);
    }
    EXPECT_NEAR(engine.clock().smoothDeltaTime(), 0.1, 1e-12);
    // One step moves the smoothed value a fifth of the way: 0.1 + 0.2 * (0.2 - 0.1) = 0.12.
    engine.step(0.2);
    EXPECT_NEAR(engine.clock().smoothDeltaTime(), 0.12, 1e-12);
}

}  // namespace
}  // namespace salvo::testing
