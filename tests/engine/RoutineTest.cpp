/*
 * Runs coroutine routines on a test component and checks when their steps happen and when their
 * frames are destroyed. Runner's routines write to the journal shared with the fixture, so a test
 * starts one, advances the engine and reads the order of entries back. FrameGuard counts into an
 * integer owned by the test, which shows a frame's destruction even when no further step runs.
 * Routines are started from a coroutine object, by described name or by member pointer, and are
 * then waited on, stopped, failed or dropped while the engine's frame pool is watched.
 */
#include <gtest/gtest.h>

#include <memory>

#include "EngineFixture.h"
#include "engine/routine/FramePool.h"

namespace salvo::testing {
namespace {

using ::testing::ElementsAre;

// Counts its frame's destruction, so a test can see a stopped routine's frame go at once.
struct FrameGuard {
    // Has to point at a counter that outlives the frame, since the destructor writes through it.
    int* destroyed;
    ~FrameGuard() { ++*destroyed; }
};

// The routines are member coroutines, so a resumed step still uses the runner it was called on.
// That runner must be alive whenever a step runs.
class Runner : public Probe {
  public:
    int* framesDestroyed = nullptr;
    RoutineHandle child;

    Routine WaitSecondsThenNote(double seconds) {
        note("begin");
        co_await WaitSeconds{seconds};
        note("after seconds");
    }
    Routine EveryFrame() {
        // The guard is a local of the body, so it exists from the first step on; a frame dropped
        // earlier leaves the counter alone. The loop has no exit, so a guard count means that the
        // suspended frame itself was destroyed.
        FrameGuard guard{framesDestroyed};
        for (;;) {
            note("frame");
            co_await NextFrame{};
        }
    }
    Routine Child() {
        note("child begin");
        co_await NextFrame{};
        co_await NextFrame{};
        note("child end");
    }
    Routine Parent() {
        note("parent begin");
        // The child runs to its first wait inside startRoutine, so "child begin" is noted before
        // the parent suspends on the returned handle.
        co_await startRoutine(Child(), "Child");
        note("parent resumed");
    }
    Routine Named(float seconds) {
        note("named " + std::to_string(static_cast<int>(seconds)));
        co_await WaitSeconds{seconds};
        note("named end");
    }
    Routine Throws() {
        // The wait comes first so that the failure happens in a later engine step, not inside
        // startRoutine.
        co_await NextFrame{};
        target->setName("never");  // empty reference
        note("unreachable");
    }
    Routine StopsItself() {
        note("stopping");
        // Called from inside the running body, which still goes on to its next co_await; the note
        // after that wait must not appear.
        stopAllRoutines();
        co_await NextFrame{};
        note("resumed after own stop");
    }

    // Throws is described under another name, so a test can tell the described name from the member's.
    static void describe(TypeBuilder<Runner>& type) {
        type.operation<&Runner::Named>("Named").operation<&Runner::Throws>("Stumbles");
    }
};

// Gives each test an object "r" with one Runner. The label prefixes its journal entries, so
// note("begin") reads "r.begin".
class RoutineTest : public EngineTest {
  protected:
    RoutineTest() {
        engine.types().add<Runner, Probe>("Runner");
        object = world.createObject("r");
        runner = object->addComponent<Runner>();
        runner->journal = &journal;
        runner->label = "r";
        runner->framesDestroyed = &framesDestroyed;
    }

    ObjectRef object;
    Ref<Runner> runner;
    int framesDestroyed = 0;
};

TEST_F(RoutineTest, FirstStepRunsAtOnceAndZeroWaitResumesNextFrame) {
    for (double seconds : {0.0, -1.0}) {
        journal.clear();
        runner->startRoutine(runner->WaitSecondsThenNote(seconds));
        EXPECT_THAT(journal, ElementsAre("r.begin")) << seconds;
        engine.step();
        // Contains is enough here, because the step also journals the component's own callbacks.
        EXPECT_THAT(journal, ::testing::Contains("r.after seconds")) << seconds;
    }
}

TEST_F(RoutineTest, SecondsWaitStandsAtTimeScaleZeroWhileFrameWaitsGoOn) {
    runner->startRoutine(runner->WaitSecondsThenNote(0.5));
    runner->startRoutine(runner->EveryFrame());
    engine.step(0.25);
    engine.clock().setTimeScale(0.0);
    for (int i = 0; i < 100; ++i) {
        engine.step(0.25);
    }
    // One frame note at the start, one from the step at scale 1 and 100 from the steps at scale 0
    // make 102.
    EXPECT_EQ(std::count(journal.begin(), journal.end(), "r.frame"), 102);
    EXPECT_EQ(std::count(journal.begin(), journal.end(), "r.after seconds"), 0);
    engine.clock().setTimeScale(1.0);
    engine.step(0.25);
    // 0.25 s passed before the pause and 0.25 s after it, which reaches the 0.5 s wait exactly;
    // both numbers are exact in binary, so no rounding can delay it.
    EXPECT_EQ(std::count(journal.begin(), journal.end(), "r.after seconds"), 1);
}

TEST_F(RoutineTest, ParentWaitsForItsChildToEnd) {
    runner->startRoutine(runner->Parent());
    EXPECT_THAT(journal, ElementsAre("r.parent begin", "r.child begin"));
    engine.step();
    engine.step();
    // The first step passes the child's first wait and the second step its other one. The parent
    // resumes in the same step in which its child ends, between update and lateUpdate.
    EXPECT_THAT(journal, ElementsAre("r.parent begin", "r.child begin", "r.start", "r.update", "r.lateUpdate",
                                     "r.update", "r.child end", "r.parent resumed", "r.lateUpdate"));
}

TEST_F(RoutineTest, StartByNameTakesOneArgumentAndChecksIt) {
    EXPECT_FALSE(runner->startRoutine("Named", Value(3.f)).empty());
    EXPECT_THAT(journal, ElementsAre("r.named 3"));
    // A wrong argument type and an unknown name each give an empty handle and one logged error,
    // hence the two errors below.
    EXPECT_TRUE(runner->startRoutine("Named", Value("three")).empty());
    EXPECT_TRUE(runner->startRoutine("Missing").empty());
    EXPECT_EQ(errors(), 2u);
}

TEST_F(RoutineTest, StartByMemberTakesItsArgumentsAndNamesTheRoutineAsDescribed) {
    EXPECT_FALSE(runner->startRoutine<&Runner::Named>(3.f).empty());
    EXPECT_THAT(journal, ElementsAre("r.named 3"));
    runner->startRoutine<&Runner::Throws>();
    // Throws waits one frame before it fails, so a step is needed for the error to appear.
    engine.run(2);
    ASSERT_EQ(errors(), 1u);
    EXPECT_TRUE(engine.log().contains(LogLevel::Error, "MissingReference in Runner.routine Stumbles on 'r'"));

    object->setActive(false);
    EXPECT_TRUE(runner->startRoutine<&Runner::Named>(1.f).empty());
    EXPECT_TRUE(engine.log().contains(LogLevel::Warning, "routine Named not started: 'r' is inactive"));
}

TEST_F(RoutineTest, StoppingDestroysTheFrameAtOnce) {
    RoutineHandle handle = runner->startRoutine(runner->EveryFrame());
    engine.step();
    runner->stopRoutine(handle);
    EXPECT_EQ(framesDestroyed, 1);
    EXPECT_FALSE(runner->routineRunning(handle));
    journal.clear();
    engine.step();
    EXPECT_EQ(std::count(journal.begin(), journal.end(), "r.frame"), 0);
}

TEST_F(RoutineTest, DeactivationStopsAllAndReactivationDoesNotResume) {
    runner->startRoutine(runner->EveryFrame());
    runner->startRoutine(runner->WaitSecondsThenNote(0.01));
    object->setActive(false);
    // Two routines were stopped, but EveryFrame alone holds a guard, so the count is 1.
    EXPECT_EQ(framesDestroyed, 1);
    EXPECT_EQ(engine.routines().count(), 0u);
    object->setActive(true);
    journal.clear();
    engine.run(3);
    EXPECT_EQ(std::count(journal.begin(), journal.end(), "r.frame"), 0);
    EXPECT_EQ(std::count(journal.begin(), journal.end(), "r.after seconds"), 0);
}

TEST_F(RoutineTest, DestructionStopsThemAndNothingResumesAfterwards) {
    runner->startRoutine(runner->EveryFrame());
    world.destroy(object);
    engine.step();
    EXPECT_EQ(framesDestroyed, 1);
    EXPECT_FALSE(object);
    EXPECT_EQ(engine.routines().count(), 0u);
    // Nothing is asserted afterwards: these frames would resume a coroutine of a destroyed runner
    // if one were left.
    engine.run(2);
}

TEST_F(RoutineTest, AFailingStepIsLoggedOnceAndEndsTheRoutine) {
    runner->startRoutine(runner->Throws(), "Throws");
    // The first frame fails; the other two would log again if the routine were still scheduled.
    engine.run(3);
    ASSERT_EQ(errors(), 1u);
    EXPECT_TRUE(engine.log().contains(LogLevel::Error, "MissingReference in Runner.routine Throws on 'r'"));
    EXPECT_EQ(std::count(journal.begin(), journal.end(), "r.unreachable"), 0);
    EXPECT_EQ(engine.routines().count(), 0u);
}

TEST_F(RoutineTest, ARoutineThatStopsItsOwnerIsGoneWhenItSuspends) {
    runner->startRoutine(runner->StopsItself());
    // No engine step has run yet, so the routine was already gone when startRoutine returned.
    EXPECT_EQ(engine.routines().count(), 0u);
    engine.run(2);
    EXPECT_EQ(std::count(journal.begin(), journal.end(), "r.resumed after own stop"), 0);
}

TEST_F(RoutineTest, AnInactiveObjectStartsNoRoutine) {
    object->setActive(false);
    // EveryFrame() is evaluated before startRoutine can refuse it, so a frame does exist here and
    // is dropped unstarted.
    EXPECT_TRUE(runner->startRoutine(runner->EveryFrame()).empty());
    EXPECT_EQ(framesDestroyed, 0);  // dropped without its body ever running
    EXPECT_EQ(std::count(journal.begin(), journal.end(), "r.frame"), 0);
}

// A routine's frame is made in its engine's pool when the routine is called, and goes back when it ends,
// is stopped or is dropped unstarted; one of a component outside any world lives in a pool of its own.
TEST_F(RoutineTest, FramesComeFromTheEnginesPoolAndGoBackAtTheirEnd) {
    const FramePool& pool = engine.routines().framePool();
    const std::size_t before = pool.live();
    const RoutineHandle everyFrame = runner->startRoutine(runner->EveryFrame());
    runner->startRoutine(runner->Parent());
    EXPECT_EQ(pool.live(), before + 3);  // the parent and its child too
    {
        const Routine unstarted = runner->Child();
        EXPECT_EQ(pool.live(), before + 4);
        Runner loose;
        const Routine outside = loose.Child();
        EXPECT_EQ(pool.live(), before + 4);
    }
    EXPECT_EQ(pool.live(), before + 3);
    runner->stopRoutine(everyFrame);
    EXPECT_EQ(pool.live(), before + 2);
    // The child needs two frames to end and the parent ends with it, so three frames return both
    // to the pool.
    engine.run(3);
    EXPECT_THAT(journal, ::testing::Contains("r.parent resumed"));
    EXPECT_EQ(pool.live(), before);
}

// A routine made but never started can be dropped after its engine is gone: the pool its frame came from
// stays until then.
TEST(RoutinePool, AnUnstartedFrameOutlivesItsEngine) {
    int framesDestroyed = 0;
    Routine kept;
    {
        Engine other(testSettings());
        // This engine is built without the fixture, so Probe is registered here before Runner
        // names it as its base.
        other.types().add<Probe>("Probe");
        other.types().add<Runner, Probe>("Runner");
        Runner& runner = *other.world().createObject("r")->addComponent<Runner>();
        runner.framesDestroyed = &framesDestroyed;
        kept = runner.EveryFrame();
        Routine started = runner.EveryFrame();
        runner.startRoutine(std::move(started));
    }
    EXPECT_EQ(framesDestroyed, 1);  // the started one, with its engine
    EXPECT_TRUE(kept.valid());
    kept = Routine{};  // under AddressSanitizer, a use after free if the pool had gone with the engine
    EXPECT_EQ(framesDestroyed, 1);  // its body never ran
}

}  // namespace
}  // namespace salvo::testing
