/*
 * Queues fades and routines on a screen fader, steps the engine frame by frame, and checks the
 * alpha, the trace events and the error lines that result. A frame lasts a quarter of a second
 * here, so a one-second fade moves alpha by 0.25 a frame. The queue only advances while frames
 * run, so a test fills it first and then steps. The panel notes the frame numbers its routines
 * reach, which ties their progress to the alpha seen on the same frame.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <stdexcept>

#include "kits/fader/ScreenFader.h"
#include "tests/kits/KitTestSupport.h"

namespace salvo::testing {
namespace {

// A menu panel with hand-over routines, noting the frames they start and end on.
class Panel : public Behaviour {
  public:
    // Half a second is two frames, so a routine started on frame 4 resumes on frame 6.
    double wait = 0.5;
    // Stays -1 until the routine gets there, which no frame number can be mistaken for.
    std::int64_t startedOn = -1;
    std::int64_t endedOn = -1;
    int argument = 0;

    Routine Handover() {
        startedOn = engine().clock().frameCount();
        co_await WaitSeconds{wait};
        endedOn = engine().clock().frameCount();
    }
    Routine Choose(int level) {
        argument = level;
        co_return;
    }
    // Waits, then switches its own panel off, which stops it for good.
    Routine SwitchOff() {
        co_await WaitSeconds{wait};
        gameObject().setActive(false);
        // Gives the routine a point to be stopped at: without this suspension the body would
        // simply run on to the next line, even with the panel switched off.
        co_await NextFrame{};
        endedOn = engine().clock().frameCount();  // never reached
    }

    // Not routines themselves: they throw while making the routine, before it has a first step.
    Routine Unready() { throw std::runtime_error("the panel has no buttons"); }
    // Throws an int, which is no std::exception and has no message, so the fader has to report it
    // in a general form.
    Routine Broken() { throw 7; }
    Routine Unlisted() { co_return; }  // not one of the type's operations

    static void describe(TypeBuilder<Panel>& type) {
        type.operation<&Panel::Handover>("Handover")
            .operation<&Panel::Choose>("Choose")
            .operation<&Panel::SwitchOff>("SwitchOff")
            .operation<&Panel::Unready>("Unready")
            .operation<&Panel::Broken>("Broken");
    }
};

class ScreenFaderTest : public KitTest {
  protected:
    // The engine and world come from the base class and are already built when this initializer
    // runs, so addPanel() may use them.
    ScreenFaderTest() : panel(addPanel()) {}

    Panel& addPanel() {
        engine.types().add<Panel>("Panel");
        return *world.createObject("LevelPanel")->addComponent<Panel>();
    }

    // Alpha after each of the next frames.
    std::vector<float> alphas(int count) {
        std::vector<float> seen;
        for (int i = 0; i < count; ++i) {
            frames(1);
            seen.push_back(fader.alpha());
        }
        return seen;
    }
    // Keeps only the fader's own events, in the order they were traced, so one comparison checks
    // both the order of the steps and that a skipped step left nothing.
    std::vector<std::string> kinds() const {
        std::vector<std::string> found;
        for (const TraceEvent& event : trace) {
            if (event.kind.starts_with("fader.")) {
                found.push_back(event.kind);
            }
        }
        return found;
    }

    Panel& panel;
};

TEST_F(ScreenFaderTest, CoversRunsTheRoutineOnceCoveredThenUncovers) {
    // Queuing alone moves nothing: the fader is busy at once, but alpha stays 0 until a frame
    // runs.
    fader.fadeIn(1.0).then(startRoutineOn(panel, "Handover")).fadeOut(1.0);
    EXPECT_TRUE(fader.busy());
    EXPECT_EQ(fader.alpha(), 0.f);

    EXPECT_THAT(alphas(3), ::testing::ElementsAre(0.25f, 0.5f, 0.75f));
    EXPECT_EQ(panel.startedOn, -1);  // not a frame early
    frames(1);
    EXPECT_EQ(fader.alpha(), 1.f);
    EXPECT_EQ(panel.startedOn, 4);  // on the frame the screen is covered

    // The screen stays covered while the routine waits its half second, and uncovers after it ended.
    EXPECT_THAT(alphas(2), ::testing::ElementsAre(1.f, 1.f));
    EXPECT_EQ(panel.endedOn, 6);
    EXPECT_THAT(alphas(4), ::testing::ElementsAre(0.75f, 0.5f, 0.25f, 0.f));
    EXPECT_FALSE(fader.busy());

    EXPECT_THAT(kinds(), ::testing::ElementsAre("fader.in", "fader.routine", "fader.out"));
    EXPECT_EQ(traced("fader.in")[0].frame, 1);
    EXPECT_EQ(traced("fader.in")[0].fields["duration"], 1.0);
    EXPECT_EQ(traced("fader.routine")[0].frame, 4);
    EXPECT_EQ(traced("fader.routine")[0].fields["routine"], "Handover");
    EXPECT_EQ(traced("fader.routine")[0].fields["object"], "LevelPanel");
    // The routine ended on frame 6 and the fade-out begins on frame 7, using that frame's time as
    // well, which is why alpha is already 0.75 there.
    EXPECT_EQ(traced("fader.out")[0].frame, 7);
    EXPECT_EQ(errors(), 0u);
}

TEST_F(ScreenFaderTest, FadesOnWhileTheGameIsPausedUnlessMadeToUseScaledTime) {
    // With the time scale at 0 the fade still gains 0.25 / 0.5 = 0.5 in its first frame, so it
    // runs on unscaled time unless told otherwise.
    engine.clock().setTimeScale(0.0);
    fader.fadeIn(0.5);
    frames(1);
    EXPECT_EQ(fader.alpha(), 0.5f);

    // The mode is switched in the middle of a fade: scaled frames now add nothing, and the half
    // already covered is kept until the scale returns to 1.
    fader.setTimeMode(FaderTime::Scaled);
    frames(3);
    EXPECT_EQ(fader.alpha(), 0.5f);
    engine.clock().setTimeScale(1.0);
    frames(1);
    EXPECT_EQ(fader.alpha(), 1.f);
}

TEST_F(ScreenFaderTest, ARoutineTakesItsArgumentAndOneThatEndsAtOnceLetsTheQueueGoOn) {
    fader.fadeIn(0.25).then(startRoutineOn(panel, "Choose", 3)).fadeOut(0.5);
    frames(1);
    EXPECT_EQ(panel.argument, 3);
    EXPECT_EQ(fader.alpha(), 1.f);
    // The fade-out starts in the same frame but takes time from the next one.
    EXPECT_EQ(traced("fader.out").at(0).frame, 1);
    // Half a second takes two frames, counted from frame 2.
    EXPECT_THAT(alphas(2), ::testing::ElementsAre(0.5f, 0.f));
}

TEST_F(ScreenFaderTest, ARoutineNamedByMemberStartsAsDescribedAndAnUndescribedOneIsSkipped) {
    fader.fadeIn(0.25).then(startRoutineOn<&Panel::Choose>(panel, 3)).fadeOut(0.25);
    frames(1);
    EXPECT_EQ(panel.argument, 3);
    ASSERT_EQ(traced("fader.routine").size(), 1u);
    EXPECT_EQ(traced("fader.routine")[0].fields["routine"], "Choose");
    EXPECT_EQ(errors(), 0u);

    // Finishes the first fade-out, so the second sequence starts from an uncovered screen.
    frames(1);
    fader.fadeIn(0.25).then(startRoutineOn<&Panel::Unlisted>(panel)).fadeOut(0.25);
    frames(1);
    EXPECT_EQ(errors(), 1u);
    // Still the one event from the first sequence: a skipped routine is not traced.
    EXPECT_EQ(traced("fader.routine").size(), 1u);
    EXPECT_THAT(alphas(1), ::testing::ElementsAre(0.f)) << "the queue went on past the skipped step";
}

TEST_F(ScreenFaderTest, ARoutineOnADestroyedBehaviourIsSkippedWithOneErrorLine) {
    fader.fadeIn(0.5).then(startRoutineOn(panel, "Handover")).fadeOut(0.5);
    // The object goes after the routine was queued, so the loss can only be noticed when the queue
    // reaches that step, on frame 2 once the screen is covered.
    world.destroy(panel.object());
    frames(2);
    EXPECT_EQ(fader.alpha(), 1.f);
    EXPECT_EQ(errors(), 1u);
    EXPECT_TRUE(
        engine.log().contains(LogLevel::Error, "routine 'Handover' not started: its behaviour is gone"));
    EXPECT_THAT(alphas(2), ::testing::ElementsAre(0.5f, 0.f));
    EXPECT_THAT(kinds(), ::testing::ElementsAre("fader.in", "fader.out"));
    EXPECT_EQ(errors(), 1u);
}

TEST_F(ScreenFaderTest, ARoutineThatSwitchesItsPanelOffEndsAndTheScreenUncovers) {
    fader.fadeIn(0.25).then(startRoutineOn(panel, "SwitchOff")).fadeOut(0.25);
    // One frame to cover the screen and two for the half-second wait. The panel switches itself
    // off on frame 3, and the fade-out takes all of frame 4.
    frames(1 + 2);
    EXPECT_FALSE(panel.gameObject().activeSelf());
    EXPECT_EQ(fader.alpha(), 1.f);
    frames(1);
    EXPECT_EQ(fader.alpha(), 0.f);
    EXPECT_FALSE(fader.busy());
    EXPECT_EQ(panel.endedOn, -1);
}

TEST_F(ScreenFaderTest, WithoutWaitingTheFadeOutRunsBesideTheRoutine) {
    // Two seconds are eight frames, far longer than the fade-out, which is over by frame 3.
    panel.wait = 2.0;
    FaderRoutine routine = startRoutineOn(panel, "Handover");
    routine.waitForEnd = false;
    fader.fadeIn(0.25).then(std::move(routine)).fadeOut(0.5);
    frames(1);
    EXPECT_EQ(panel.startedOn, 1);
    EXPECT_THAT(alphas(2), ::testing::ElementsAre(0.5f, 0.f));
    EXPECT_EQ(panel.endedOn, -1);  // still waiting
}

TEST_F(ScreenFaderTest, RoutinesTheBehaviourCannotStartAreSkipped) {
    fader.fadeIn(0.25).then(startRoutineOn(panel, "NoSuchRoutine")).fadeOut(0.25);
    // The screen is covered on frame 1, where the unknown routine is passed over, and uncovered on
    // frame 2, so the skipped step costs no frame.
    frames(2);
    EXPECT_EQ(errors(), 1u);  // the behaviour's own line
    EXPECT_TRUE(engine.log().contains(LogLevel::Error, "NoSuchRoutine"));
    EXPECT_EQ(fader.alpha(), 0.f);
}

TEST_F(ScreenFaderTest, ARoutineThatThrowsAsItStartsIsOneErrorLineAndTheQueueGoesOn) {
    fader.fadeIn(0.25)
        .then(startRoutineOn(panel, "Unready"))
        .then(startRoutineOn(panel, "Broken"))
        .fadeOut(0.25);
    // Both failing steps are passed on the frame that covers the screen, leaving the second frame
    // for the fade-out.
    frames(2);
    EXPECT_EQ(errors(), 2u);
    EXPECT_TRUE(engine.log().contains(
        LogLevel::Error, "ScreenFader: routine 'Unready' could not start: the panel has no buttons"));
    EXPECT_TRUE(engine.log().contains(LogLevel::Error,
                                      "ScreenFader: routine 'Broken' could not start: unknown exception"));
    // A routine counts as traced only once it has started, and neither of these did.
    EXPECT_TRUE(traced("fader.routine").empty());
    EXPECT_EQ(fader.alpha(), 0.f);
}

TEST_F(ScreenFaderTest, BadDurationsFadeAtOnceWithAnErrorLine) {
    fader.fadeIn(-1.0);
    fader.fadeOut(std::nan(""));
    // Both lines are logged by the calls themselves, before any frame has run.
    EXPECT_EQ(errors(), 2u);
    fader.fadeIn(1.0);
    frames(1);
    // Both bad fades finished in the frame, and the third started on it.
    EXPECT_EQ(fader.alpha(), 0.f);
    EXPECT_EQ(traced("fader.in").size(), 2u);
    // The one-second fade takes time only from the frame after it started, so two frames bring it
    // to 2 x 0.25 = 0.5.
    frames(2);
    EXPECT_EQ(fader.alpha(), 0.5f);
}

TEST_F(ScreenFaderTest, AFadeStartsFromTheAlphaItFinds) {
    fader.fadeIn(0.5);
    frames(1);
    EXPECT_EQ(fader.alpha(), 0.5f);
    fader.fadeOut(1.0);  // queued behind the fade-in
    // The fade-out was queued at alpha 0.5 but starts from the 1 that the fade-in reaches on frame
    // 2. Had it kept the alpha from when it was queued, the screen would jump back instead of
    // going down through 0.75.
    EXPECT_THAT(alphas(3), ::testing::ElementsAre(1.f, 0.75f, 0.5f));
}

}  // namespace
}  // namespace salvo::testing
