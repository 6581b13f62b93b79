// Getting unstuck: a walk that makes no way is met with a step aside, another, a jump, then another way,
// in that order; one that gets on, or standing still on purpose, is left alone.

#include <gtest/gtest.h>

#include <vector>

#include "autoplay/StuckWatch.h"

namespace salvo::testing {
namespace {

constexpr double Step = 1.0 / 60.0;

// Feeds `seconds` of frames standing at `at` (walking or not) and lists every remedy asked for.
std::vector<Unstick> feed(StuckWatch& watch, double& time, double seconds, Vector3 at, bool walking,
                          Vector3 drift = {}) {
    std::vector<Unstick> asked;
    for (double end = time + seconds; time < end; time += Step) {
        at = at + drift * static_cast<float>(Step);
        if (const Unstick remedy = watch.observe(at, walking, time); remedy != Unstick::None) {
            asked.push_back(remedy);
        }
    }
    return asked;
}

TEST(StuckWatchTest, AWalkAgainstAWallTriesSideStepsAJumpThenAnotherWay) {
    StuckWatch watch;
    double time = 0.0;
    const std::vector<Unstick> asked = feed(watch, time, 4 * StuckWatch::Window + 0.1, {}, true);
    EXPECT_EQ(asked, (std::vector{Unstick::Strafe, Unstick::Strafe, Unstick::Jump, Unstick::Repath}));
}

TEST(StuckWatchTest, AWalkThatGetsOnOrAPlayerStandingStillIsNeverStuck) {
    StuckWatch watch;
    double time = 0.0;
    EXPECT_TRUE(feed(watch, time, 5.0, {}, true, {3.f, 0.f, 0.f}).empty());  // walking at 3 m/s
    EXPECT_TRUE(feed(watch, time, 5.0, {}, false).empty());                  // fighting where it stands
    // Rising on the spot (a lift, a jump in place) is no way made across the ground.
    EXPECT_FALSE(feed(watch, time, 2.0, {}, true, {0.f, 2.f, 0.f}).empty());
}

TEST(StuckWatchTest, WayMadeAfterARemedyStartsTheCountAgain) {
    StuckWatch watch;
    double time = 0.0;
    EXPECT_EQ(feed(watch, time, StuckWatch::Window * 1.5, {}, true), (std::vector{Unstick::Strafe}));
    feed(watch, time, 2.0, {}, true, {2.f, 0.f, 0.f});
    EXPECT_EQ(watch.attempts(), 0);
    // Stuck again: side steps first, not the jump where the last count stopped.
    const std::vector<Unstick> again =
        feed(watch, time, StuckWatch::Window * 2 + 0.05, {4.f, 0.f, 0.f}, true);
    ASSERT_FALSE(again.empty());
    EXPECT_EQ(again.front(), Unstick::Strafe);
}

}  // namespace
}  // namespace salvo::testing
