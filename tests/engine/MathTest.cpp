/*
 * Pins down the conventions of the vector, quaternion and transform code: left-handed axes, angles
 * in degrees, Euler turns applied as roll, pitch, then yaw, and products that apply the right-hand
 * side first. Results that go through trigonometry or roots are mostly compared by three tolerant
 * predicates, for vectors, for rotations and for Euler angles, while simple or exact landings use
 * plain equality. Many cases are tables whose rows turn one vector, and others check that an
 * operation and its inverse cancel out. Degenerate input such as zero vectors, opposite directions
 * and gimbal lock has its own expectations.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "engine/math/Quaternion.h"
#include "engine/math/TransformMath.h"
#include "engine/math/Vector3.h"

namespace salvo {
namespace {

// Bound for single components and squared lengths; the predicates below carry their own bounds.
constexpr float Tolerance = 1e-5f;
// About 0.7071, which is the x and the z of forward after a 45 degree yaw.
const float Half = std::sqrt(0.5f);  // sin 45 = cos 45

::testing::AssertionResult vectorNear(const char* actualText, const char* expectedText, Vector3 actual,
                                      Vector3 expected) {
    if (Vector3::approxEqual(actual, expected, 1e-4f)) {
        return ::testing::AssertionSuccess();
    }
    return ::testing::AssertionFailure()
           << actualText << " is (" << actual.x << ", " << actual.y << ", " << actual.z << "), expected "
           << expectedText << " = (" << expected.x << ", " << expected.y << ", " << expected.z << ")";
}

::testing::AssertionResult sameRotation(const char* actualText, const char* expectedText, Quaternion actual,
                                        Quaternion expected) {
    // Comparing by angle makes q and -q equal, which a comparison of components would not. A NaN
    // angle fails the <= and so counts as a mismatch.
    const float degrees = Quaternion::angle(actual, expected);
    if (degrees <= 1e-3f) {
        return ::testing::AssertionSuccess();
    }
    return ::testing::AssertionFailure()
           << actualText << " is " << degrees << " degrees away from " << expectedText;
}

// Euler angles compared as angles: 359.9999 and 0 are the same.
::testing::AssertionResult anglesNear(const char* actualText, const char* expectedText, Vector3 actual,
                                      Vector3 expected) {
    const auto off = [](float a, float b) {
        // Whole turns drop out first, then the shorter way round is taken: 359.9999 against 0
        // leaves 359.9999, and the smaller of that and 0.0001 is 0.0001.
        const float d = std::fmod(std::abs(a - b), 360.f);
        return std::min(d, 360.f - d);
    };
    // The angles are compared one by one, so two different triples for the same rotation do not
    // match here. Use sameRotation where only the rotation matters.
    if (off(actual.x, expected.x) < 1e-2f && off(actual.y, expected.y) < 1e-2f &&
        off(actual.z, expected.z) < 1e-2f) {
        return ::testing::AssertionSuccess();
    }
    return ::testing::AssertionFailure()
           << actualText << " is (" << actual.x << ", " << actual.y << ", " << actual.z << "), expected "
           << expectedText << " = (" << expected.x << ", " << expected.y << ", " << expected.z << ")";
}

// EXPECT_PRED_FORMAT2 passes the source text of both arguments and then their values, hence the
// four parameters of each predicate. A braced value with commas needs parentheses around it, or
// the preprocessor splits it into several macro arguments.
#define EXPECT_VEC_NEAR(actual, expected) EXPECT_PRED_FORMAT2(vectorNear, actual, expected)
#define EXPECT_SAME_ROTATION(actual, expected) EXPECT_PRED_FORMAT2(sameRotation, actual, expected)
#define EXPECT_ANGLES_NEAR(actual, expected) EXPECT_PRED_FORMAT2(anglesNear, actual, expected)

// ---- Vector3 ----

TEST(Vector3Test, ArithmeticAndProducts) {
    const Vector3 a{1.f, 2.f, 3.f};
    const Vector3 b{4.f, -5.f, 6.f};
    // The inputs and results are small whole numbers and halves, which a float holds exactly, so
    // no tolerance is needed.
    EXPECT_EQ(a + b, (Vector3{5.f, -3.f, 9.f}));
    EXPECT_EQ(a - b, (Vector3{-3.f, 7.f, -3.f}));
    EXPECT_EQ(a * 2.f, (Vector3{2.f, 4.f, 6.f}));
    EXPECT_EQ(2.f * a, a * 2.f);
    EXPECT_EQ(b / 2.f, (Vector3{2.f, -2.5f, 3.f}));
    EXPECT_EQ(-a, (Vector3{-1.f, -2.f, -3.f}));
    EXPECT_FLOAT_EQ(Vector3::dot(a, b), 4.f - 10.f + 18.f);
    // The components come to 12 + 15 = 27, 12 - 6 = 6 and -5 - 8 = -13.
    EXPECT_EQ(Vector3::cross(a, b),
              (Vector3{2.f * 6.f - 3.f * -5.f, 3.f * 4.f - 1.f * 6.f, 1.f * -5.f - 2.f * 4.f}));
    EXPECT_EQ(Vector3::scale(a, b), (Vector3{4.f, -10.f, 18.f}));
    EXPECT_NE(a, b);
}

// The three axes follow each other in a cycle: right, up, forward, and right again. The cross
// product of two neighbours in that order gives the third, and swapping the operands flips the
// sign, so up with right gives back.
TEST(Vector3Test, CrossFollowsTheLeftHandedAxes) {
    EXPECT_EQ(Vector3::cross(Vector3::right(), Vector3::up()), Vector3::forward());
    EXPECT_EQ(Vector3::cross(Vector3::up(), Vector3::forward()), Vector3::right());
    EXPECT_EQ(Vector3::cross(Vector3::forward(), Vector3::right()), Vector3::up());
    EXPECT_EQ(Vector3::cross(Vector3::up(), Vector3::right()), Vector3::back());
}

TEST(Vector3Test, LengthsAndNormalizing) {
    // 9 + 16 + 144 = 169, whose root is 13, so the expected lengths are whole numbers.
    const Vector3 v{3.f, 4.f, 12.f};
    EXPECT_FLOAT_EQ(v.sqrMagnitude(), 169.f);
    EXPECT_FLOAT_EQ(v.magnitude(), 13.f);
    EXPECT_FLOAT_EQ(Vector3::distance(v, Vector3::zero()), 13.f);
    EXPECT_FLOAT_EQ(Vector3::distance(Vector3{1.f, 1.f, 1.f}, Vector3{1.f, 4.f, 5.f}), 5.f);
    EXPECT_VEC_NEAR(v.normalized(), (Vector3{3.f / 13.f, 4.f / 13.f, 12.f / 13.f}));
    EXPECT_FLOAT_EQ((Vector3{0.f, -7.f, 0.f}).normalized().magnitude(), 1.f);
    // A zero vector has no direction and comes back as zero, and so does one as short as 1e-7.
    // Callers can therefore get a result that is not of unit length.
    EXPECT_EQ(Vector3::zero().normalized(), Vector3::zero());
    EXPECT_EQ((Vector3{1e-7f, 0.f, 0.f}).normalized(), Vector3::zero());
}

TEST(Vector3Test, LerpClampsAndUnclampedExtrapolates) {
    const Vector3 a{0.f, 10.f, -2.f};
    const Vector3 b{4.f, 20.f, 2.f};
    EXPECT_EQ(Vector3::lerp(a, b, 0.f), a);
    EXPECT_EQ(Vector3::lerp(a, b, 1.f), b);
    // A quarter of the way: 0 + 4 / 4 = 1, 10 + 10 / 4 = 12.5 and -2 + 4 / 4 = -1. Below, factors
    // outside 0 to 1 stop at the ends, and only lerpUnclamped goes past them.
    EXPECT_EQ(Vector3::lerp(a, b, 0.25f), (Vector3{1.f, 12.5f, -1.f}));
    EXPECT_EQ(Vector3::lerp(a, b, -3.f), a);
    EXPECT_EQ(Vector3::lerp(a, b, 7.f), b);
    EXPECT_EQ(Vector3::lerpUnclamped(a, b, 2.f), (Vector3{8.f, 30.f, 6.f}));
}

TEST(Vector3Test, MoveTowardsStepsAndLandsExactly) {
    const Vector3 start{0.f, 0.f, 0.f};
    const Vector3 target{0.f, 3.f, 4.f};
    // The target is 5 away, so a step of 1 covers a fifth of (0, 3, 4). A step of 5 or more
    // returns the target itself, and a start already on the target must not divide by the zero
    // distance.
    EXPECT_VEC_NEAR(Vector3::moveTowards(start, target, 1.f), (Vector3{0.f, 0.6f, 0.8f}));
    EXPECT_EQ(Vector3::moveTowards(start, target, 5.f), target);
    EXPECT_EQ(Vector3::moveTowards(start, target, 50.f), target);
    EXPECT_EQ(Vector3::moveTowards(target, target, 1.f), target);

    // Repeated steps arrive instead of creeping toward the target forever.
    Vector3 current = start;
    // Five steps cover the distance of 5 on paper, but rounding may leave a sliver; the sixth step
    // takes it up, and the end must equal the target exactly.
    for (int i = 0; i < 6; ++i) {
        current = Vector3::moveTowards(current, target, 1.f);
    }
    EXPECT_EQ(current, target);
}

// ---- Quaternion: the handedness table ----

struct RotationCase {
    const char* name;
    Quaternion rotation;
    Vector3 input;
    Vector3 expected;
};

TEST(QuaternionTest, QuarterTurnsFollowTheLeftHandedConvention) {
    // Yaw, pitch and roll each turn two different axes, which fixes both the axis and the sign of
    // the turn. The last two rows show that angleAxis accepts an axis of length 5 and treats a
    // zero axis as no turn.
    const std::vector<RotationCase> cases = {
        {"yaw +90 turns forward to right", Quaternion::angleAxis(90.f, Vector3::up()), Vector3::forward(),
         Vector3::right()},
        {"yaw +90 turns right to back", Quaternion::angleAxis(90.f, Vector3::up()), Vector3::right(),
         Vector3::back()},
        {"pitch +90 turns forward to down", Quaternion::angleAxis(90.f, Vector3::right()), Vector3::forward(),
         Vector3::down()},
        {"pitch +90 turns up to forward", Quaternion::angleAxis(90.f, Vector3::right()), Vector3::up(),
         Vector3::forward()},
        {"roll +90 turns right to up", Quaternion::angleAxis(90.f, Vector3::forward()), Vector3::right(),
         Vector3::up()},
        {"roll +90 turns up to left", Quaternion::angleAxis(90.f, Vector3::forward()), Vector3::up(),
         Vector3::left()},
        {"yaw -90 turns forward to left", Quaternion::angleAxis(-90.f, Vector3::up()), Vector3::forward(),
         Vector3::left()},
        {"yaw 45 about an unnormalized axis", Quaternion::angleAxis(45.f, Vector3{0.f, 5.f, 0.f}),
         Vector3::forward(), Vector3{Half, 0.f, Half}},
        {"zero axis gives no turn", Quaternion::angleAxis(90.f, Vector3::zero()), Vector3{1.f, 2.f, 3.f},
         Vector3{1.f, 2.f, 3.f}},
    };
    for (const RotationCase& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_VEC_NEAR(c.rotation * c.input, c.expected);
    }
}

TEST(QuaternionTest, EulerAnglesTurnVectorsAsWorkedOutByHand) {
    // (30, 45, 0): pitch 30 takes forward to (0, -sin30, cos30), then yaw 45 swings it right:
    // x = cos30 sin45, z = cos30 cos45.
    const float c30s45 = 0.8660254f * Half;
    // The three rows for (0, 90, 90) follow right, up and forward, and the images of all three
    // axes determine a rotation completely. In the last row the angles are whole turns; comparing
    // the turned vector ignores whether the quaternion came out as identity or its negative.
    const std::vector<RotationCase> cases = {
        {"yaw 90", Quaternion::fromEuler(0.f, 90.f, 0.f), Vector3::forward(), Vector3::right()},
        {"pitch 90", Quaternion::fromEuler(90.f, 0.f, 0.f), Vector3::forward(), Vector3::down()},
        {"roll 90", Quaternion::fromEuler(0.f, 0.f, 90.f), Vector3::right(), Vector3::up()},
        {"pitch 30 then yaw 45", Quaternion::fromEuler(30.f, 45.f, 0.f), Vector3::forward(),
         Vector3{c30s45, -0.5f, c30s45}},
        // (0, 90, 90): roll first takes right to up and up to left, then yaw takes left to forward.
        {"roll 90 then yaw 90: right", Quaternion::fromEuler(0.f, 90.f, 90.f), Vector3::right(),
         Vector3::up()},
        {"roll 90 then yaw 90: up", Quaternion::fromEuler(0.f, 90.f, 90.f), Vector3::up(),
         Vector3::forward()},
        {"roll 90 then yaw 90: forward", Quaternion::fromEuler(0.f, 90.f, 90.f), Vector3::forward(),
         Vector3::right()},
        // (90, 0, 90): roll takes right to up, then pitch takes up to forward.
        {"roll 90 then pitch 90: right", Quaternion::fromEuler(90.f, 0.f, 90.f), Vector3::right(),
         Vector3::forward()},
        // (90, 90, 0): pitch takes up to forward, then yaw takes forward to right.
        {"pitch 90 then yaw 90: up", Quaternion::fromEuler(90.f, 90.f, 0.f), Vector3::up(), Vector3::right()},
        {"full turns change nothing", Quaternion::fromEuler(360.f, -720.f, 360.f), Vector3{1.f, 2.f, 3.f},
         Vector3{1.f, 2.f, 3.f}},
    };
    for (const RotationCase& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_VEC_NEAR(c.rotation * c.input, c.expected);
    }
}

TEST(QuaternionTest, EulerAppliesZThenXThenY) {
    const std::vector<Vector3> angles = {{30.f, 45.f, 60.f}, {-20.f, 170.f, 95.f}, {80.f, 300.f, 10.f}};
    for (const Vector3& e : angles) {
        // The rightmost factor acts first, so this product reads as z, then x, then y. None of the
        // sample triples has a zero angle, so another order would show.
        const Quaternion expected = Quaternion::angleAxis(e.y, Vector3::up()) *
                                    Quaternion::angleAxis(e.x, Vector3::right()) *
                                    Quaternion::angleAxis(e.z, Vector3::forward());
        EXPECT_SAME_ROTATION(Quaternion::fromEuler(e), expected);
        EXPECT_SAME_ROTATION(Quaternion::euler(e), expected);
    }
}

TEST(QuaternionTest, ProductAppliesTheRightHandSideFirst) {
    // Quarter turns about different axes do not commute: forward ends up down one way and right
    // the other, so a product with swapped operands cannot pass both checks.
    const Quaternion yaw = Quaternion::angleAxis(90.f, Vector3::up());
    const Quaternion pitch = Quaternion::angleAxis(90.f, Vector3::right());
    // Pitch first: forward goes down, and yawing leaves down alone.
    EXPECT_VEC_NEAR((yaw * pitch) * Vector3::forward(), Vector3::down());
    // Yaw first: forward goes right, and pitching leaves right alone.
    EXPECT_VEC_NEAR((pitch * yaw) * Vector3::forward(), Vector3::right());

    // Turns about one axis add up, here 30 + 60 = 90, and identity changes nothing on either side.
    EXPECT_SAME_ROTATION(
        Quaternion::angleAxis(30.f, Vector3::up()) * Quaternion::angleAxis(60.f, Vector3::up()), yaw);
    EXPECT_SAME_ROTATION(yaw * Quaternion::identity(), yaw);
    EXPECT_SAME_ROTATION(Quaternion::identity() * yaw, yaw);
}

TEST(QuaternionTest, InverseUndoesTheRotation) {
    const Quaternion q = Quaternion::fromEuler(25.f, 140.f, -70.f);
    const Vector3 v{1.f, -2.f, 0.5f};
    EXPECT_VEC_NEAR(q.inverse() * (q * v), v);
    // The conjugate undoes a turn only for a unit quaternion, which fromEuler supplies; the scaled
    // case further down needs the full inverse.
    EXPECT_VEC_NEAR(q.conjugate() * (q * v), v);
    EXPECT_SAME_ROTATION(q * q.inverse(), Quaternion::identity());
    EXPECT_SAME_ROTATION(Quaternion::angleAxis(90.f, Vector3::up()).inverse(),
                         Quaternion::angleAxis(-90.f, Vector3::up()));

    // A scaled quaternion's inverse takes the scale out as well.
    const Quaternion doubled{q.x * 2.f, q.y * 2.f, q.z * 2.f, q.w * 2.f};
    // Doubling makes the squared length 4, and the inverse divides by it, which brings w back to
    // 1. The conjugate alone would leave w at 4. Components are checked directly, so a wrong
    // length cannot hide behind a right rotation.
    const Quaternion product = doubled * doubled.inverse();
    EXPECT_NEAR(product.w, 1.f, Tolerance);
    EXPECT_NEAR(std::abs(product.x) + std::abs(product.y) + std::abs(product.z), 0.f, Tolerance);
}

TEST(QuaternionTest, NormalizedHasUnitLengthAndZeroGivesIdentity) {
    const Quaternion q = Quaternion{1.f, 2.f, 3.f, 4.f}.normalized();
    // The dot of a quaternion with itself is its squared length, 30 before normalizing.
    EXPECT_NEAR(Quaternion::dot(q, q), 1.f, Tolerance);
    // Zero stands for no rotation at all, so normalizing and inverting both fall back to identity
    // instead of dividing by zero. A default-constructed quaternion is identity as well, not four
    // zeros.
    EXPECT_EQ((Quaternion{0.f, 0.f, 0.f, 0.f}).normalized(), Quaternion::identity());
    EXPECT_EQ((Quaternion{0.f, 0.f, 0.f, 0.f}).inverse(), Quaternion::identity());
    EXPECT_EQ(Quaternion{}, Quaternion::identity());
}

// ---- Quaternion: Euler angles back out ----

TEST(QuaternionTest, EulerAnglesRoundTripInsideThePitchRange) {
    // Each pitch lies below 90 or above 270, that is, strictly between -90 and 90. There one
    // triple of angles in [0, 360) belongs to each rotation, so the input itself must come back.
    const std::vector<Vector3> angles = {
        {0.f, 0.f, 0.f},      {10.f, 20.f, 30.f},     {350.f, 10.f, 5.f}, {45.f, 135.f, 225.f},
        {80.f, 300.f, 170.f}, {280.f, 359.f, 1.f},    {89.f, 12.f, 34.f}, {271.f, 200.f, 300.f},
        {5.f, 180.f, 180.f},  {0.5f, 0.25f, 359.75f},
    };
    for (const Vector3& e : angles) {
        EXPECT_ANGLES_NEAR(Quaternion::fromEuler(e).eulerAngles(), e);
    }
    // Negative angles come back wrapped into [0, 360).
    EXPECT_ANGLES_NEAR(Quaternion::fromEuler(-30.f, -45.f, -60.f).eulerAngles(),
                       (Vector3{330.f, 315.f, 300.f}));
}

// Outside that pitch range several triples describe one rotation, and this fixes which is
// reported. A pitch of 120 turns into 180 - 120 = 60, with yaw and roll each shifted by 180.
TEST(QuaternionTest, EulerAnglesPickTheCanonicalAnglesOfAnyRotation) {
    // Pitching past vertical is the same as pitching less and facing around: Rx(120) = Ry(180) Rx(60)
    // Rz(180).
    EXPECT_ANGLES_NEAR(Quaternion::fromEuler(120.f, 0.f, 0.f).eulerAngles(), (Vector3{60.f, 180.f, 180.f}));
    // Gimbal lock at pitch 90: yaw and roll turn about the same axis, the difference is what counts, and it
    // is reported as yaw with roll 0. At pitch -90 it is the sum.
    EXPECT_ANGLES_NEAR(Quaternion::fromEuler(90.f, 30.f, 10.f).eulerAngles(), (Vector3{90.f, 20.f, 0.f}));
    EXPECT_ANGLES_NEAR(Quaternion::fromEuler(270.f, 30.f, 10.f).eulerAngles(), (Vector3{270.f, 40.f, 0.f}));
}

TEST(QuaternionTest, EulerAnglesAreInRangeAndRebuildTheSameRotation) {
    // A grid through every quadrant, including pitch exactly at and next to the locks.
    const std::vector<float> pitches = {0.f,   30.f,  89.9f,  89.99f, 90.f,    90.1f,
                                        135.f, 180.f, 269.9f, 270.f,  270.01f, 315.f};
    const std::vector<float> turns = {0.f, 45.f, 100.f, 180.f, 225.f, 359.f, -10.f};
    // 12 pitches with 7 yaws and 7 rolls give 588 rotations.
    for (const float x : pitches) {
        for (const float y : turns) {
            for (const float z : turns) {
                const Quaternion q = Quaternion::fromEuler(x, y, z);
                const Vector3 e = q.eulerAngles();
                SCOPED_TRACE(::testing::Message() << "euler (" << x << ", " << y << ", " << z << ")");
                for (const float a : {e.x, e.y, e.z}) {
                    // The upper end is excluded, which rounding can break: -1e-6 + 360 in float is
                    // exactly 360, so a plain wrap of a tiny negative angle would fail here.
                    EXPECT_GE(a, 0.f);
                    EXPECT_LT(a, 360.f);
                }
                // The angles may differ from x, y and z, as they do for pitch 135, so the rotation
                // is rebuilt from them and compared instead.
                EXPECT_SAME_ROTATION(Quaternion::fromEuler(e), q);
            }
        }
    }
}

// ---- Quaternion: building and blending rotations ----

TEST(QuaternionTest, LookRotationFacesForwardWithUpAsClosedAsPossible) {
    // Equal parts right and ahead make a yaw of 45. In the next check, equal parts down and ahead
    // make a pitch of +45, because positive pitch looks down.
    EXPECT_ANGLES_NEAR(Quaternion::lookRotation(Vector3{1.f, 0.f, 1.f}).eulerAngles(),
                       (Vector3{0.f, 45.f, 0.f}));
    EXPECT_ANGLES_NEAR(Quaternion::lookRotation(Vector3{0.f, -1.f, 1.f}).eulerAngles(),
                       (Vector3{45.f, 0.f, 0.f}));
    EXPECT_ANGLES_NEAR(Quaternion::lookRotation(Vector3::back()).eulerAngles(), (Vector3{0.f, 180.f, 0.f}));
    // Up leaning right: the roll that turns up to right is -90 about forward.
    EXPECT_ANGLES_NEAR(Quaternion::lookRotation(Vector3::forward(), Vector3::right()).eulerAngles(),
                       (Vector3{0.f, 0.f, 270.f}));

    const Vector3 target{3.f, 2.f, -6.f};
    const Quaternion q = Quaternion::lookRotation(target);
    // A rotation keeps length, so the target of length 7 has to be normalized before comparing:
    // (3/7, 2/7, -6/7).
    EXPECT_VEC_NEAR(q * Vector3::forward(), target.normalized());
    // Looking off-level keeps the right axis level: no roll creeps in.
    EXPECT_NEAR((q * Vector3::right()).y, 0.f, Tolerance);
    // An upside-down result would also have a level right axis; this check rules it out.
    EXPECT_GT((q * Vector3::up()).y, 0.f);
}

TEST(QuaternionTest, LookRotationDegenerateInputs) {
    // With no direction to face, the result is identity. In the cases below the direction is
    // parallel to up, so their cross product is zero and gives no right axis; only the facing is
    // checked, since the roll is not determined.
    EXPECT_EQ(Quaternion::lookRotation(Vector3::zero()), Quaternion::identity());
    // Looking straight along up still looks that way.
    EXPECT_VEC_NEAR(Quaternion::lookRotation(Vector3::up()) * Vector3::forward(), Vector3::up());
    EXPECT_VEC_NEAR(Quaternion::lookRotation(Vector3{0.f, -2.f, 0.f}) * Vector3::forward(), Vector3::down());
}

TEST(QuaternionTest, FromToRotationTakesTheShortestTurn) {
    // Only the directions count, not the length of 3. The turn is about right x up, which is
    // forward, so forward must stay where it is.
    const Quaternion q = Quaternion::fromToRotation(Vector3::right(), Vector3{0.f, 3.f, 0.f});
    EXPECT_VEC_NEAR(q * Vector3::right(), Vector3::up());
    EXPECT_NEAR(Quaternion::angle(Quaternion::identity(), q), 90.f, 1e-3f);
    EXPECT_VEC_NEAR(q * Vector3::forward(), Vector3::forward());  // the turn axis stays put

    // Opposite directions have a zero cross product, and each perpendicular axis would do, so only
    // the end direction is checked. A single fixed fallback axis would fail for the direction it
    // is parallel to, which is where a second pair helps.
    const Quaternion opposite = Quaternion::fromToRotation(Vector3::forward(), Vector3::back());
    EXPECT_VEC_NEAR(opposite * Vector3::forward(), Vector3::back());
    const Quaternion opposite2 = Quaternion::fromToRotation(Vector3::right(), Vector3::left());
    EXPECT_VEC_NEAR(opposite2 * Vector3::right(), Vector3::left());
    EXPECT_EQ(Quaternion::fromToRotation(Vector3::zero(), Vector3::up()), Quaternion::identity());
}

// The angle is the same in both directions, ignores the sign of the quaternion and takes the
// shorter way, so it cannot exceed 180.
TEST(QuaternionTest, AngleBetweenRotations) {
    const Quaternion yaw90 = Quaternion::angleAxis(90.f, Vector3::up());
    EXPECT_NEAR(Quaternion::angle(Quaternion::identity(), yaw90), 90.f, 1e-3f);
    EXPECT_NEAR(Quaternion::angle(yaw90, Quaternion::identity()), 90.f, 1e-3f);
    // q and -q are the same rotation.
    EXPECT_NEAR(Quaternion::angle(yaw90, Quaternion{-yaw90.x, -yaw90.y, -yaw90.z, -yaw90.w}), 0.f, 1e-3f);
    // The short way round: 170 and -170 are 20 apart.
    EXPECT_NEAR(Quaternion::angle(Quaternion::angleAxis(170.f, Vector3::up()),
                                  Quaternion::angleAxis(-170.f, Vector3::up())),
                20.f, 1e-3f);
    EXPECT_NEAR(
        Quaternion::angle(Quaternion::fromEuler(10.f, 0.f, 0.f), Quaternion::fromEuler(10.f, 0.f, 0.f)), 0.f,
        1e-2f);
}

TEST(QuaternionTest, SlerpBlendsAlongTheShorterArc) {
    const Quaternion a = Quaternion::identity();
    const Quaternion b = Quaternion::angleAxis(90.f, Vector3::up());
    EXPECT_SAME_ROTATION(Quaternion::slerp(a, b, 0.f), a);
    EXPECT_SAME_ROTATION(Quaternion::slerp(a, b, 1.f), b);
    EXPECT_SAME_ROTATION(Quaternion::slerp(a, b, 0.5f), Quaternion::angleAxis(45.f, Vector3::up()));
    EXPECT_SAME_ROTATION(Quaternion::slerp(a, b, 0.25f), Quaternion::angleAxis(22.5f, Vector3::up()));
    // Factors outside 0 to 1 stop at the ends, as with Vector3::lerp.
    EXPECT_SAME_ROTATION(Quaternion::slerp(a, b, 3.f), b);
    EXPECT_SAME_ROTATION(Quaternion::slerp(a, b, -1.f), a);
    // -b is the same rotation as b and must not send the blend the long way.
    EXPECT_SAME_ROTATION(Quaternion::slerp(a, Quaternion{-b.x, -b.y, -b.z, -b.w}, 0.5f),
                         Quaternion::angleAxis(45.f, Vector3::up()));
    // From yaw 350 to yaw 10 passes through 0, not 180.
    EXPECT_SAME_ROTATION(Quaternion::slerp(Quaternion::fromEuler(0.f, 350.f, 0.f),
                                           Quaternion::fromEuler(0.f, 10.f, 0.f), 0.5f),
                         Quaternion::identity());
    // Nearly equal ends still give a unit result.
    const Quaternion near = Quaternion::angleAxis(0.01f, Vector3::right());
    // Slerp weights divide by the sine of the angle between the ends, here below 0.0001, so this
    // input sits where that division gets delicate. The expected midpoint is 0.005 degrees from
    // either end, five times what the predicate tolerates, so returning an end would fail.
    const Quaternion mid = Quaternion::slerp(a, near, 0.5f);
    EXPECT_NEAR(Quaternion::dot(mid, mid), 1.f, Tolerance);
    EXPECT_SAME_ROTATION(mid, Quaternion::angleAxis(0.005f, Vector3::right()));
}

TEST(QuaternionTest, RotateTowardsIsLimitedAndLandsExactly) {
    const Quaternion to = Quaternion::angleAxis(90.f, Vector3::up());
    // 30 of the 90 degrees are covered. A limit of 100 exceeds what is left, so the call below
    // must return the target itself, equal in each component, and not overshoot.
    const Quaternion step = Quaternion::rotateTowards(Quaternion::identity(), to, 30.f);
    EXPECT_SAME_ROTATION(step, Quaternion::angleAxis(30.f, Vector3::up()));
    EXPECT_EQ(Quaternion::rotateTowards(Quaternion::identity(), to, 100.f), to);
}

// ---- TransformMath ----

TEST(TransformMathTest, ComposesAChildUnderAParentByHand) {
    const TransformValues parent{{10.f, 0.f, 0.f}, Quaternion::fromEuler(0.f, 90.f, 0.f), {2.f, 2.f, 2.f}};
    const TransformValues local{{0.f, 0.f, 1.f}, Quaternion::fromEuler(0.f, 90.f, 0.f), {1.f, 3.f, 1.f}};
    // The order is scale, turn, shift: (0, 0, 1) becomes (0, 0, 2), yaw 90 makes it (2, 0, 0), and
    // the parent's position brings it to (12, 0, 0). Yaws add to 180, and scales multiply per
    // component to (2, 6, 2).
    const TransformValues world = localToWorld(parent, local);
    // One unit ahead of the parent, scaled by 2 and turned to the parent's right.
    EXPECT_VEC_NEAR(world.position, (Vector3{12.f, 0.f, 0.f}));
    EXPECT_SAME_ROTATION(world.rotation, Quaternion::fromEuler(0.f, 180.f, 0.f));
    EXPECT_VEC_NEAR(world.scale, (Vector3{2.f, 6.f, 2.f}));

    // The scale is the parent's own, applied along its local axes before its rotation.
    const TransformValues squashed{{0.f, 0.f, 0.f}, Quaternion::fromEuler(0.f, 0.f, 90.f), {1.f, 5.f, 1.f}};
    // Scaling first gives (0, 5, 0), and the roll takes up to left, so x is -5. Turning first
    // would give (-1, 0, 0), which the factor 5 on y no longer touches.
    EXPECT_VEC_NEAR(pointToWorld(squashed, Vector3{0.f, 1.f, 0.f}), (Vector3{-5.f, 0.f, 0.f}));
}

TEST(TransformMathTest, WorldToLocalUndoesLocalToWorld) {
    // The second parent combines a turn with unequal scales, where undoing the steps in the wrong
    // order shows. The inverse has to shift back, turn back and only then divide by the scale.
    const std::vector<TransformValues> parents = {
        {{1.f, 2.f, 3.f}, Quaternion::fromEuler(10.f, 20.f, 30.f), {1.f, 1.f, 1.f}},
        {{-4.f, 0.f, 9.f}, Quaternion::fromEuler(70.f, 200.f, 15.f), {2.f, 0.5f, 3.f}},
        {{0.f, 0.f, 0.f}, Quaternion::identity(), {0.25f, 0.25f, 0.25f}},
    };
    const TransformValues local{{0.5f, -1.f, 2.f}, Quaternion::fromEuler(5.f, 300.f, 45.f), {1.f, 2.f, 0.5f}};
    for (const TransformValues& parent : parents) {
        const TransformValues back = worldToLocal(parent, localToWorld(parent, local));
        EXPECT_VEC_NEAR(back.position, local.position);
        EXPECT_SAME_ROTATION(back.rotation, local.rotation);
        EXPECT_VEC_NEAR(back.scale, local.scale);

        const Vector3 point{7.f, -3.f, 1.f};
        EXPECT_VEC_NEAR(pointToLocal(parent, pointToWorld(parent, point)), point);
        // Directions take no scale, so this round trip also keeps the length of point.
        EXPECT_VEC_NEAR(directionToLocal(parent, directionToWorld(parent, point)), point);
    }
}

TEST(TransformMathTest, ZeroParentScaleGivesFiniteLocalValues) {
    // A parent flattened on y cannot be undone there: 5 / 0 would be infinite, and the expected
    // local value is 0 for both position and scale. The lost 5 does not come back through
    // localToWorld, while x and z are unaffected.
    const TransformValues flat{{0.f, 0.f, 0.f}, Quaternion::identity(), {1.f, 0.f, 1.f}};
    const TransformValues local =
        worldToLocal(flat, {{1.f, 5.f, 2.f}, Quaternion::identity(), {1.f, 1.f, 1.f}});
    EXPECT_EQ(local.position, (Vector3{1.f, 0.f, 2.f}));
    EXPECT_EQ(local.scale, (Vector3{1.f, 0.f, 1.f}));
}

TEST(TransformMathTest, DirectionsIgnorePositionAndScale) {
    const TransformValues frame{{5.f, 5.f, 5.f}, Quaternion::fromEuler(0.f, 90.f, 0.f), {3.f, 3.f, 3.f}};
    // The direction is only turned and stays of unit length. The same vector as a point is scaled
    // to (0, 0, 3), turned to (3, 0, 0) and shifted to (8, 5, 5).
    EXPECT_VEC_NEAR(directionToWorld(frame, Vector3::forward()), Vector3::right());
    EXPECT_VEC_NEAR(pointToWorld(frame, Vector3::forward()), (Vector3{8.f, 5.f, 5.f}));
}

TEST(TransformMathTest, AxesOfARotation) {
    const Quaternion yaw = Quaternion::fromEuler(0.f, 90.f, 0.f);
    // Each helper gives the world direction of one turned axis. The axis of the turn itself stays
    // put: up for yaw, right for pitch.
    EXPECT_VEC_NEAR(forwardOf(yaw), Vector3::right());
    EXPECT_VEC_NEAR(rightOf(yaw), Vector3::back());
    EXPECT_VEC_NEAR(upOf(yaw), Vector3::up());
    const Quaternion pitch = Quaternion::fromEuler(90.f, 0.f, 0.f);
    EXPECT_VEC_NEAR(forwardOf(pitch), Vector3::down());
    EXPECT_VEC_NEAR(upOf(pitch), Vector3::forward());
    EXPECT_VEC_NEAR(rightOf(pitch), Vector3::right());
}

}  // namespace
}  // namespace salvo
