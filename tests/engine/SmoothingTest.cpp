// The smoothing operations against values worked out by hand.

#include <gtest/gtest.h>

#include "engine/math/Quaternion.h"
#include "engine/math/Smoothing.h"

namespace salvo {
namespace {

TEST(SmoothingTest, LerpClampsItsBlendAndMoveTowardsLandsOnItsTarget) {
    EXPECT_FLOAT_EQ(lerp(2.f, 4.f, 0.25f), 2.5f);
    EXPECT_FLOAT_EQ(lerp(2.f, 4.f, 1.5f), 4.f);
    EXPECT_FLOAT_EQ(lerp(2.f, 4.f, -1.f), 2.f);
    EXPECT_FLOAT_EQ(moveTowards(0.f, 1.f, 0.3f), 0.3f);
    EXPECT_FLOAT_EQ(moveTowards(1.f, 0.f, 0.3f), 0.7f);
    EXPECT_FLOAT_EQ(moveTowards(0.9f, 1.f, 0.3f), 1.f);
    EXPECT_FLOAT_EQ(moveTowards(0.5f, 1.f, -0.25f), 0.25f);  // away from the target
}

TEST(SmoothingTest, SmoothDampFollowsTheCriticallyDampedSpring) {
    // smoothTime 1, step 0.1: omega = 2, x = 0.2, decay = 1 / (1 + 0.2 + 0.0192 + 0.00188) = 0.818947;
    // change = -1, temp = (0 + 2 * -1) * 0.1 = -0.2; velocity = (0 + 0.4) * decay = 0.327579;
    // value = 1 + (-1 - 0.2) * decay = 0.017264.
    float velocity = 0.f;
    float value = smoothDamp(0.f, 1.f, velocity, 1.f, SmoothDamp::Unlimited, 0.1f);
    EXPECT_NEAR(value, 0.017264f, 1e-5f);
    EXPECT_NEAR(velocity, 0.327579f, 1e-5f);
    // Second step: change = 0.017264 - 1 = -0.982736; temp = (0.327579 - 1.965472) * 0.1 = -0.163789;
    // velocity = (0.327579 + 0.327579) * decay = 0.536540; value = 1 + (-1.146525) * decay = 0.061056.
    value = smoothDamp(value, 1.f, velocity, 1.f, SmoothDamp::Unlimited, 0.1f);
    EXPECT_NEAR(value, 0.061056f, 1e-5f);
    EXPECT_NEAR(velocity, 0.536540f, 1e-5f);

    // A speed cap of 2 over smoothTime 1 limits the change to 2: from 0 toward 10 it behaves as toward 2.
    float capped = 0.f;
    float uncapped = 0.f;
    EXPECT_NEAR(smoothDamp(0.f, 10.f, capped, 1.f, 2.f, 0.1f),
                smoothDamp(0.f, 2.f, uncapped, 1.f, 100.f, 0.1f), 1e-6f);

    // A smoothing time of 0 is as good as at once: the spring of 0.0001 s is within 0.01 % in one frame.
    velocity = 0.f;
    EXPECT_NEAR(smoothDamp(0.f, 3.f, velocity, 0.f, SmoothDamp::Unlimited, 1.f / 60.f), 3.f, 3e-4f);
    // It never overshoots: past the target it lands there and stops.
    velocity = 100.f;
    EXPECT_FLOAT_EQ(smoothDamp(2.9f, 3.f, velocity, 0.1f, SmoothDamp::Unlimited, 0.1f), 3.f);
    EXPECT_FLOAT_EQ(velocity, 0.f);
    // No time, no change.
    velocity = 0.5f;
    EXPECT_FLOAT_EQ(smoothDamp(1.f, 3.f, velocity, 0.2f, SmoothDamp::Unlimited, 0.f), 1.f);
    EXPECT_FLOAT_EQ(velocity, 0.5f);
}

TEST(SmoothingTest, SmoothDampOfAPointMovesAlongTheLineLikeTheScalar) {
    Vector3 velocity;
    const Vector3 value =
        smoothDamp(Vector3{}, Vector3{3.f, 0.f, 4.f}, velocity, 1.f, SmoothDamp::Unlimited, 0.1f);
    // Each axis as the scalar spring: 0.017264 of the way, at 0.327579 of the distance per second.
    EXPECT_NEAR(value.x, 3.f * 0.017264f, 1e-5f);
    EXPECT_NEAR(value.z, 4.f * 0.017264f, 1e-5f);
    EXPECT_NEAR(velocity.z, 4.f * 0.327579f, 1e-5f);
    // Capped at speed 1 over smoothTime 1: the change is cut to length 1, along (0.6, 0, 0.8).
    Vector3 cappedVelocity;
    const Vector3 capped = smoothDamp(Vector3{}, Vector3{3.f, 0.f, 4.f}, cappedVelocity, 1.f, 1.f, 0.1f);
    EXPECT_NEAR(capped.x, 0.6f * 0.017264f, 1e-5f);
    EXPECT_NEAR(capped.z, 0.8f * 0.017264f, 1e-5f);
}

TEST(SmoothingTest, EulerAndSlerpFollowTheEngineConvention) {
    // Pitch -30 (up), yaw 90 (right): forward turns up by 30 degrees, then right.
    const Vector3 forward = Quaternion::fromEuler(-30.f, 90.f, 0.f) * Vector3::forward();
    EXPECT_NEAR(forward.x, 0.866025f, 1e-5f);
    EXPECT_NEAR(forward.y, 0.5f, 1e-5f);
    EXPECT_NEAR(forward.z, 0.f, 1e-5f);
    // Halfway from identity to a 90 degree yaw is 45 degrees; t past 1 stops at the end.
    const Quaternion half =
        Quaternion::slerp(Quaternion::identity(), Quaternion::fromEuler(0.f, 90.f, 0.f), 0.5f);
    EXPECT_NEAR(half.eulerAngles().y, 45.f, 1e-3f);
    const Quaternion past =
        Quaternion::slerp(Quaternion::identity(), Quaternion::fromEuler(0.f, 90.f, 0.f), 3.f);
    EXPECT_NEAR(past.eulerAngles().y, 90.f, 1e-3f);
}

}  // namespace
}  // namespace salvo
