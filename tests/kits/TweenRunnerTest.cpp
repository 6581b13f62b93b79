/*
 * Checks the tween core from the bottom up: the ease curves, then the step from elapsed time to
 * progress, then localMove and the TweenRunner that drives tweens frame by frame. A Tween is
 * filled in and moved into the runner, which hands back a handle for pausing, restarting or
 * killing it; once the tween is gone, calls through that handle return false. Callbacks write to
 * locals or fixture members captured by reference, and the tests read those after a number of
 * frames. Error counts matter as much as values, since a bad tween must be reported without
 * disturbing the others.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <iterator>
#include <stdexcept>
#include <vector>

#include <fmt/format.h>

#include "kits/tween/Ease.h"
#include "kits/tween/LocalMove.h"
#include "kits/tween/Tween.h"
#include "kits/tween/TweenRunner.h"
#include "tests/kits/KitTestSupport.h"

namespace salvo::testing {
namespace {

// One curve with its expected values at a quarter and at half of the time.
struct EaseCase {
    Ease ease;
    float quarter;
    float half;
};

TEST(EaseTest, CurvesRunFromZeroToOneThroughTheirKnownValues) {
    // The values follow from the formulas. At a quarter, OutCubic is 1 - 0.75 cubed = 0.578125,
    // InOutCubic is 4 * 0.25 cubed = 0.0625, and InSine is 1 - cos(pi / 8), about 0.0761.
    const EaseCase cases[] = {
        {Ease::Linear, 0.25f, 0.5f},
        {Ease::InQuad, 0.0625f, 0.25f},
        {Ease::OutQuad, 0.4375f, 0.75f},
        {Ease::InOutQuad, 0.125f, 0.5f},
        {Ease::InCubic, 0.015625f, 0.125f},
        {Ease::OutCubic, 0.578125f, 0.875f},
        {Ease::InOutCubic, 0.0625f, 0.5f},
        {Ease::InSine, 0.0761205f, 0.2928932f},
        {Ease::OutSine, 0.3826834f, 0.7071068f},
        {Ease::InOutSine, 0.1464466f, 0.5f},
    };
    for (const EaseCase& c : cases) {
        SCOPED_TRACE(std::string(toString(c.ease)));
        // The ends are compared exactly, with no tolerance, because a tween has to land on its
        // target.
        EXPECT_EQ(evaluate(c.ease, 0.f), 0.f);
        EXPECT_EQ(evaluate(c.ease, 1.f), 1.f);
        EXPECT_NEAR(evaluate(c.ease, 0.25f), c.quarter, 1e-6f);
        EXPECT_NEAR(evaluate(c.ease, 0.5f), c.half, 1e-6f);
        // Out of range and not-a-number times stay at the ends.
        EXPECT_EQ(evaluate(c.ease, -2.f), 0.f);
        EXPECT_EQ(evaluate(c.ease, 3.f), 1.f);
        // Not-a-number compares false with everything, so a plain range check can let it through.
        // It must come out as the start.
        EXPECT_EQ(evaluate(c.ease, std::nanf("")), 0.f);
        EXPECT_EQ(easeFromName(toString(c.ease)), c.ease);
    }
    EXPECT_EQ(DefaultEase, Ease::OutQuad);
    // Names are matched by case. An unknown one gives no value, which leaves the fallback to the
    // caller.
    EXPECT_EQ(easeFromName("outQuad"), std::nullopt);
}

// One tween setting with the time elapsed in seconds, and the progress and end state expected
// there.
struct PositionCase {
    const char* what;
    double duration;
    int loops;
    LoopType type;
    double elapsed;
    float progress;
    bool finished;
};

TEST(TweenPositionTest, LoopsAndYoyoPlaceTheProgress) {
    // In the yoyo cases odd loops, counted from 0, run backwards: 1.25 s is a quarter into loop 1,
    // which gives 1 - 0.25 = 0.75, and 1001.25 s falls into odd loop 1001 with the same result. So
    // an even number of yoyo loops ends on 0 and an odd number on 1. Without a duration there is
    // no loop to measure, so even an endless tween finishes.
    const PositionCase cases[] = {
        {"start", 2.0, 1, LoopType::Restart, 0.0, 0.f, false},
        {"half way", 2.0, 1, LoopType::Restart, 1.0, 0.5f, false},
        {"end", 2.0, 1, LoopType::Restart, 2.0, 1.f, true},
        {"past the end", 2.0, 1, LoopType::Restart, 5.0, 1.f, true},
        {"a hair short counts as the end", 1.0, 1, LoopType::Restart, 1.0 - 1e-12, 1.f, true},
        {"second loop starts over", 1.0, 3, LoopType::Restart, 1.25, 0.25f, false},
        {"yoyo comes back", 1.0, 2, LoopType::Yoyo, 1.25, 0.75f, false},
        {"yoyo of two loops ends at the start", 1.0, 2, LoopType::Yoyo, 2.0, 0.f, true},
        {"yoyo of three loops ends at the end", 1.0, 3, LoopType::Yoyo, 3.0, 1.f, true},
        {"forever never finishes", 1.0, InfiniteLoops, LoopType::Restart, 1000.5, 0.5f, false},
        {"forever yoyo", 1.0, InfiniteLoops, LoopType::Yoyo, 1001.25, 0.75f, false},
        {"zero loops play once", 1.0, 0, LoopType::Restart, 1.0, 1.f, true},
        {"no duration finishes at once", 0.0, 5, LoopType::Restart, 0.0, 1.f, true},
        {"no duration forever still finishes", 0.0, InfiniteLoops, LoopType::Restart, 0.0, 1.f, true},
    };
    for (const PositionCase& c : cases) {
        SCOPED_TRACE(c.what);
        Tween tween;
        tween.duration = c.duration;
        tween.loops = c.loops;
        tween.loopType = c.type;
        // Linear, so the expected numbers are plain fractions of the loop time.
        tween.ease = Ease::Linear;
        const TweenPosition position = positionAt(tween, c.elapsed);
        EXPECT_FLOAT_EQ(position.progress, c.progress);
        EXPECT_EQ(position.finished, c.finished);
    }
}

// Frames of 1/60 s, whose sums are not exact: the tolerance of the end must hold.
class LocalMoveTest : public KitTest {
  protected:
    LocalMoveTest() : KitTest(1.0 / 60.0) {}

    ObjectRef mover(Vector3 at = {}) {
        ObjectRef object = world.createObject("Mover");
        object->transform().setLocalPosition(at);
        return object;
    }
};

TEST_F(LocalMoveTest, ReachesItsTargetExactlyAtItsDurationAndNotBefore) {
    ObjectRef object = mover({1.f, 1.f, 1.f});
    // These decimals have no exact float form. Adding the full distance to the start could miss
    // the target in the last bit, and the comparison below allows no such miss.
    const Vector3 target{0.1f, 2.7f, -3.3f};
    int completions = 0;
    runner.start(localMove(object, target, 0.5, false, [&] { ++completions; }));
    // 29 frames are about 0.483 s; the thirtieth reaches 0.5 s.
    frames(29);
    EXPECT_NE(object->transform().localPosition(), target);
    EXPECT_EQ(completions, 0);
    EXPECT_EQ(runner.count(), 1u);
    frames(1);
    EXPECT_EQ(object->transform().localPosition(), target);  // exactly, not nearly
    EXPECT_EQ(completions, 1);
    EXPECT_EQ(runner.count(), 0u);
    // Frames after the end must not call the completion a second time.
    frames(5);
    EXPECT_EQ(completions, 1);
    EXPECT_EQ(errors(), 0u);
}

TEST_F(LocalMoveTest, StartsFromWhereTheObjectIsOnItsFirstStep) {
    ObjectRef object = mover();
    runner.start(localMove(object, {10.f, 0.f, 0.f}, 1.0));
    object->transform().setLocalPosition({6.f, 0.f, 0.f});  // moved before the tween took a step
    // Had the start been read when the tween was handed over, x would now be 7.5 instead of 9.
    frames(30);
    // Half time with the default ease (out quad): three quarters of the way from 6 to 10.
    EXPECT_NEAR(object->transform().localPosition().x, 9.f, 1e-4f);
}

TEST_F(LocalMoveTest, SnappingWritesWholeNumbersOnEveryStep) {
    ObjectRef snappedObject = mover();
    ObjectRef smoothObject = mover();
    const Vector3 target{10.4f, -3.6f, 7.f};
    runner.start(localMove(snappedObject, target, 1.0, true));
    runner.start(localMove(smoothObject, target, 1.0, false));
    // The smooth twin is the control: it proves that this path does pass through fractions, so
    // whole numbers on the other object come from snapping.
    bool smoothWasFractional = false;
    for (int i = 0; i < 60; ++i) {
        frames(1);
        const Vector3 p = snappedObject->transform().localPosition();
        ASSERT_EQ(p.x, std::round(p.x)) << "frame " << i;
        ASSERT_EQ(p.y, std::round(p.y)) << "frame " << i;
        ASSERT_EQ(p.z, std::round(p.z)) << "frame " << i;
        const Vector3 q = smoothObject->transform().localPosition();
        smoothWasFractional = smoothWasFractional || q.x != std::round(q.x);
    }
    EXPECT_TRUE(smoothWasFractional);
    // The snapped object ends on the rounded target, 10.4 to 10 and -3.6 to -4, while the smooth
    // one ends on the target itself.
    EXPECT_EQ(snappedObject->transform().localPosition(), (Vector3{10.f, -4.f, 7.f}));
    EXPECT_EQ(smoothObject->transform().localPosition(), target);
}

// Adds a tracked tween to the kit fixture. Frames are 0.25 s here, so a one-second tween moves its
// value by 2.5 a frame.
class TweenRunnerTest : public KitTest {
  protected:
    // A linear tween of one float from 0 to 10 over the duration, bound to an object.
    TweenHandle track(float& value, double duration, const ObjectRef& bound = {}) {
        Tween tween;
        tween.duration = duration;
        tween.ease = Ease::Linear;
        tween.boundObject = bound;
        // Holds a reference to the caller's float, which must outlive the stepping of the tween.
        tween.apply = [&value](float progress) { value = 10.f * progress; };
        tween.onComplete = [this] { ++completions; };
        return runner.start(std::move(tween));
    }
    // Shared by all tweens made with track, so it tells how many completed but not which.
    int completions = 0;
};

TEST_F(TweenRunnerTest, DefaultEaseIsThreeQuartersAtHalfTime) {
    ObjectRef object = world.createObject("Mover");
    runner.start(localMove(object, {0.f, 8.f, 0.f}, 1.0));
    frames(2);  // 0.5 s
    // Out quad at half time is 0.75, and 0.75 * 8 = 6.
    EXPECT_EQ(object->transform().localPosition().y, 6.f);
}

TEST_F(TweenRunnerTest, TimeScaleZeroHoldsScaledTweensButNotUnscaledOnes) {
    float scaled = 0.f;
    float unscaled = 0.f;
    track(scaled, 1.0);
    Tween realTime;
    realTime.duration = 1.0;
    realTime.ease = Ease::Linear;
    realTime.unscaledTime = true;
    realTime.apply = [&](float progress) { unscaled = 10.f * progress; };
    runner.start(std::move(realTime));

    frames(1);
    EXPECT_EQ(scaled, 2.5f);
    engine.clock().setTimeScale(0.0);
    // Real time runs on while the clock stands still: the unscaled tween has had three frames, the
    // scaled one has had one.
    frames(2);
    EXPECT_EQ(scaled, 2.5f);
    EXPECT_EQ(unscaled, 7.5f);
    engine.clock().setTimeScale(0.5);
    // At half speed two frames add 0.125 s each, which takes the scaled tween from 2.5 to 5.
    frames(2);
    EXPECT_EQ(scaled, 5.f);
}

TEST_F(TweenRunnerTest, PauseHoldsResumeGoesOnAndRestartGoesBackToTheStart) {
    float value = 0.f;
    const TweenHandle handle = track(value, 1.0);
    frames(2);
    EXPECT_EQ(value, 5.f);
    ASSERT_TRUE(runner.pause(handle));
    // The paused frames must not be caught up later: after the resume a single frame adds 2.5.
    frames(3);
    EXPECT_EQ(value, 5.f);
    EXPECT_FALSE(runner.playing(handle));
    ASSERT_TRUE(runner.resume(handle));
    frames(1);
    EXPECT_EQ(value, 7.5f);

    ASSERT_TRUE(runner.restart(handle));
    EXPECT_EQ(value, 0.f);  // at once, before any step
    // Three frames stop one short of the end. This shows that the restart also cleared the time
    // already played, for otherwise the tween would have completed by now.
    frames(3);
    EXPECT_EQ(value, 7.5f);
    EXPECT_EQ(completions, 0);
    frames(1);
    EXPECT_EQ(value, 10.f);
    EXPECT_EQ(completions, 1);
    EXPECT_FALSE(runner.contains(handle));  // finished and removed
    // By default a finished tween is removed, so its handle no longer finds anything to restart.
    EXPECT_FALSE(runner.restart(handle));
}

TEST_F(TweenRunnerTest, AKeptTweenCanBeRestartedAfterItFinished) {
    float value = 0.f;
    Tween tween;
    tween.duration = 0.5;
    tween.ease = Ease::Linear;
    // Keeps the tween in the runner after its end, which is what makes the later restart possible.
    tween.autoKill = false;
    tween.apply = [&](float progress) { value = progress; };
    const TweenHandle handle = runner.start(std::move(tween));
    // One frame more than the 0.5 s needs.
    frames(3);
    EXPECT_TRUE(runner.finished(handle));
    runner.resume(handle);  // does not replay a finished tween
    EXPECT_FALSE(runner.playing(handle));
    EXPECT_EQ(value, 1.f);
    runner.restart(handle);
    EXPECT_EQ(value, 0.f);
    frames(1);
    // This apply stores the bare progress: 0.25 s of 0.5 s is one half.
    EXPECT_EQ(value, 0.5f);
}

TEST_F(TweenRunnerTest, KilledTweensAndTweensOfDestroyedObjectsStopSilently) {
    float killed = 0.f;
    float orphaned = 0.f;
    float other = 0.f;
    ObjectRef object = world.createObject("Doomed");
    const TweenHandle kill = track(killed, 1.0);
    track(orphaned, 1.0, object);
    track(other, 1.0);
    frames(1);
    EXPECT_TRUE(runner.kill(kill));
    // The first kill removed the tween, so the second finds nothing.
    EXPECT_FALSE(runner.kill(kill));
    world.destroy(object);  // takes effect at the end of the next frame
    frames(4);
    EXPECT_EQ(killed, 2.5f);
    // The destroyed object lives through one more frame, so its tween gets a second step before it
    // stops. The killed one stays at its first.
    EXPECT_EQ(orphaned, 5.f);
    EXPECT_EQ(other, 10.f);
    EXPECT_EQ(completions, 1);  // only the one that lived on
    EXPECT_EQ(runner.count(), 0u);
    EXPECT_EQ(errors(), 0u);
}

TEST_F(TweenRunnerTest, KillTweensOfAnObjectLeavesTheOthers) {
    ObjectRef a = world.createObject("A");
    ObjectRef b = world.createObject("B");
    runner.start(localMove(a, {1.f, 0.f, 0.f}, 1.0));
    runner.start(localMove(a, {0.f, 1.f, 0.f}, 1.0));
    runner.start(localMove(b, {1.f, 0.f, 0.f}, 1.0));
    // Both tweens of the object go before their first step, so it never leaves the origin.
    EXPECT_EQ(runner.killTweensOf(a), 2u);
    frames(4);
    EXPECT_EQ(a->transform().localPosition(), Vector3::zero());
    EXPECT_EQ(b->transform().localPosition(), (Vector3{1.f, 0.f, 0.f}));
}

TEST_F(TweenRunnerTest, ATweenStartedByAnotherOnesCompletionPlaysFromTheNextFrame) {
    ObjectRef object = world.createObject("Mover");
    bool secondDone = false;
    runner.start(localMove(object, {4.f, 0.f, 0.f}, 0.5, false, [&] {
        // Started from inside the completion, while the runner is still stepping, so the runner
        // must accept new tweens during a step.
        Tween back = localMove(object, {0.f, 0.f, 0.f}, 0.5, false, [&] { secondDone = true; });
        back.ease = Ease::Linear;
        runner.start(std::move(back));
    }));
    frames(2);
    // Had the second tween been stepped in the frame that started it, x would already be 2.
    EXPECT_EQ(object->transform().localPosition().x, 4.f);
    frames(1);
    EXPECT_EQ(object->transform().localPosition().x, 2.f);
    frames(1);
    EXPECT_EQ(object->transform().localPosition().x, 0.f);
    EXPECT_TRUE(secondDone);
}

TEST_F(TweenRunnerTest, AThrowingTweenIsOneErrorLineAndTheOthersGoOn) {
    float other = 0.f;
    Tween faulty;
    faulty.duration = 1.0;
    // The label opens the log line and tells which tween failed.
    faulty.label = "faulty tween";
    faulty.apply = [](float) { throw std::runtime_error("no text to write"); };
    const TweenHandle handle = runner.start(std::move(faulty));
    track(other, 1.0);
    // The apply throws on its first step. Four frames with a single error line show that the tween
    // was dropped and not tried again.
    frames(4);
    EXPECT_EQ(errors(), 1u);
    EXPECT_TRUE(engine.log().contains(LogLevel::Error, "faulty tween: no text to write"));
    EXPECT_FALSE(runner.contains(handle));
    EXPECT_EQ(other, 10.f);
}

// Every callback runs behind the same boundary, and a throw of something that is not a standard exception
// stops the tween just the same instead of leaving the runner busy for good.
TEST_F(TweenRunnerTest, AnyCallbackThrowingAnythingStopsOnlyItsTween) {
    // Names the callback that throws; the other two do nothing.
    enum class Where { OnStart, Apply, OnComplete };
    struct Case {
        Where where;
        // Whether the thrown object is a std::exception. If it is, its message goes into the log
        // line; if not, the line says "unknown exception".
        bool standard;
        const char* line;
    };
    const Case cases[] = {
        {Where::OnStart, false, "tween 0: unknown exception; the tween is stopped"},
        {Where::Apply, false, "tween 1: unknown exception; the tween is stopped"},
        {Where::OnComplete, false, "tween 2: unknown exception; the tween is stopped"},
        {Where::OnComplete, true, "tween 3: lost its target; the tween is stopped"},
    };
    std::vector<TweenHandle> handles;
    for (const Case& c : cases) {
        Tween faulty;
        faulty.duration = 0.5;
        faulty.autoKill = false;  // so that a stopped tween is told from one that finished
        faulty.label = fmt::format("tween {}", handles.size());
        const std::function<void()> fault = [standard = c.standard] {
            if (standard) {
                throw std::runtime_error("lost its target");
            }
            // An int does not derive from std::exception, so a handler for that type alone would
            // let it pass.
            throw 7;
        };
        faulty.onStart = c.where == Where::OnStart ? fault : [] {};
        // Takes copies of the fault and the place, because the lambda is called long after this
        // pass of the loop has ended.
        faulty.apply = [fault, where = c.where](float) {
            if (where == Where::Apply) {
                fault();
            }
        };
        faulty.onComplete = c.where == Where::OnComplete ? fault : [] {};
        handles.push_back(runner.start(std::move(faulty)));
    }
    float other = 0.f;
    track(other, 1.0);
    // One second is enough for the half-second tweens to reach their completion, where two of the
    // four faults lie.
    frames(4);
    EXPECT_EQ(errors(), std::size(cases));
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        EXPECT_TRUE(engine.log().contains(LogLevel::Error, cases[i].line)) << cases[i].line;
        // With autoKill off, normal completion would have kept the tween, so a missing handle
        // means that the throw removed it.
        EXPECT_FALSE(runner.contains(handles[i])) << cases[i].line;
    }
    EXPECT_EQ(other, 10.f);
    // The faulty tweens have their own completion callbacks, so this one comes from the tracked
    // tween.
    EXPECT_EQ(completions, 1);
}

TEST_F(TweenRunnerTest, BadTweensAreRefusedOrPlayedSafely) {
    Tween nothing;
    nothing.duration = 1.0;
    // With no apply there is nothing to play: the runner refuses the tween, returns an empty
    // handle and logs one line.
    EXPECT_TRUE(runner.start(std::move(nothing)).empty());
    EXPECT_EQ(errors(), 1u);

    float value = 0.f;
    Tween endless;
    // A duration that is not a number is logged too, but the tween is accepted.
    endless.duration = std::nan("");
    endless.apply = [&](float progress) { value = progress; };
    EXPECT_FALSE(runner.start(std::move(endless)).empty());
    EXPECT_EQ(errors(), 2u);
    frames(1);
    EXPECT_EQ(value, 1.f);  // played as a tween of no duration
    // A default handle names no tween, and pausing it returns false.
    EXPECT_FALSE(runner.pause(TweenHandle{}));
}

}  // namespace
}  // namespace salvo::testing
