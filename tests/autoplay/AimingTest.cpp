// The look control's loop as the autoplay player closes it: the drag for an error, and a view that turns
// by the drag times the sensitivity each frame, held onto a target that walks across it.

#include <gtest/gtest.h>

#include <cmath>

#include "autoplay/Aiming.h"

namespace salvo::testing {
namespace {

TEST(AimingTest, AnglesWrapAndPointWhereTheDirectionGoes) {
    struct Case {
        float in;
        float out;
    };
    for (const Case c : {Case{0.f, 0.f}, Case{180.f, 180.f}, Case{-180.f, 180.f}, Case{190.f, -170.f},
                         Case{-190.f, 170.f}, Case{720.f, 0.f}, Case{359.f, -1.f}}) {
        EXPECT_FLOAT_EQ(wrapDegrees(c.in), c.out) << c.in;
    }
    EXPECT_NEAR(anglesOf({1.f, 0.f, 0.f}).yaw, 90.f, 1e-4f);  // +X is to the right of +Z
    EXPECT_NEAR(anglesOf({0.f, 0.f, -1.f}).yaw, 180.f, 1e-4f);
    EXPECT_NEAR(anglesOf({0.f, 1.f, 1.f}).pitch, 45.f, 1e-4f);
    // Turning from 170 to -170 is 20 degrees to the right, not 340 to the left.
    EXPECT_NEAR(angleError({170.f, 0.f}, {-170.f, 0.f}).yaw, 20.f, 1e-4f);
}

TEST(AimingTest, TheDragIsTheErrorOverTheSensitivityHeldToAThumbsTurn) {
    const LookAxes small = lookToward({0.f, 0.f}, {1.f, -0.5f}, 2.f, 8.f);
    EXPECT_FLOAT_EQ(small.x, 0.5f);
    EXPECT_FLOAT_EQ(small.y, -0.25f);
    // 8 degrees a frame at sensitivity 2 is a drag of 4, past a stick's full tilt.
    const LookAxes large = lookToward({0.f, 0.f}, {-90.f, 60.f}, 2.f, 8.f);
    EXPECT_FLOAT_EQ(large.x, -4.f);
    EXPECT_FLOAT_EQ(large.y, 4.f);
    // A look that does not turn (an empty store's sensitivity) is not dragged at all.
    const LookAxes none = lookToward({0.f, 0.f}, {30.f, 0.f}, 0.f, 8.f);
    EXPECT_EQ(none.x, 0.f);
    EXPECT_EQ(none.y, 0.f);
}

// A target running round the player 5 m off at 60 degrees a second; the view starts 40 degrees off.
// Each frame the player sees the target where it stands, drags, and the view turns; then the target
// moves and a round would fly. Returns the error (degrees) at the moment of the shot, worst over the
// last second.
float trackingError(bool lead) {
    constexpr float Step = 1.f / 60.f;
    constexpr float Sensitivity = 2.f;
    constexpr float Radius = 5.f;
    constexpr float Turn = 60.f * 3.14159265f / 180.f;  // radians a second
    const auto at = [&](float t) {
        return Vector3{Radius * std::sin(Turn * t), 0.f, Radius * std::cos(Turn * t)};
    };
    float yaw = -40.f;
    MotionEstimate motion;
    float worst = 0.f;
    for (int frame = 0; frame < 180; ++frame) {
        const float t = static_cast<float>(frame) * Step;
        motion.observe(at(t), t);
        const Vector3 aim = lead ? leadPoint(at(t), motion.velocity(), Step) : at(t);
        yaw += lookToward({yaw, 0.f}, anglesOf(aim), Sensitivity, Sensitivity).x * Sensitivity;
        if (frame >= 120) {
            worst = std::max(worst, std::abs(angleError({yaw, 0.f}, anglesOf(at(t + Step))).yaw));
        }
    }
    return worst;
}

TEST(AimingTest, ALedTargetStaysUnderTheSightsWhereAnUnledOneSlipsBehind) {
    const float led = trackingError(true);
    const float unled = trackingError(false);
    // Unled, the view is a frame's run behind (a degree: 9 cm at 5 m, most of a head's width); led, a
    // small part of that.
    EXPECT_GT(unled, 0.9f);
    EXPECT_LT(led, 0.1f);
}

TEST(AimingTest, TheMotionEstimateFollowsAWalkAndForgetsAJump) {
    MotionEstimate motion;
    for (int frame = 0; frame < 30; ++frame) {
        motion.observe({0.f, 0.f, 2.f * static_cast<float>(frame) / 60.f}, frame / 60.0);
    }
    EXPECT_NEAR(motion.velocity().z, 2.f, 0.01f);
    // Placed elsewhere at once (a copy put down, a body thrown): no speed is read into it.
    motion.observe({50.f, 0.f, 0.f}, 30 / 60.0);
    EXPECT_FLOAT_EQ(motion.velocity().magnitude(), 0.f);
}

}  // namespace
}  // namespace salvo::testing
