/*
 * Plays the tween components TweenAnimation and PathMovement on world objects and checks positions
 * after whole frames of 0.25 s. The fixtures fill in a component on an inactive object and then
 * activate it; its first frame makes the tween and later frames move it, which is why many counts
 * are one higher than the playing time. Control goes in through direct calls or by name through
 * the engine, and completion comes back through a designer event that ends in a counter. The last
 * test checks the path arithmetic without an engine.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "engine/events/DesignerEvent.h"
#include "engine/math/Quaternion.h"
#include "kits/tween/PathMovement.h"
#include "kits/tween/TweenAnimation.h"
#include "tests/kits/KitTestSupport.h"

namespace salvo::testing {
namespace {

// The far end of a designer event: counts the calls it gets.
class Counter : public Behaviour {
  public:
    int hits = 0;
    void Hit() { ++hits; }
    // Registers Hit under its name, which countCompletions looks up to build the event call.
    static void describe(TypeBuilder<Counter>& type) { type.operation<&Counter::Hit>("Hit"); }
};

class TweenComponentTest : public KitTest {
  protected:
    // The type must be registered before countCompletions, which uses the looked-up type without a
    // null check.
    TweenComponentTest() { engine.types().add<Counter>("Counter"); }

    // A linear local move from (0,0,0) to (4,0,0) over a second, set up in code the way a scene would.
    TweenAnimation& animation(const std::string& name = "Button", bool autoplay = true) {
        ObjectRef object = world.createObject(name);
        // Inactive while the fields are set, so the component does not start with half of its
        // settings.
        object->setActive(false);
        TweenAnimation& tween = *object->addComponent<TweenAnimation>();
        tween.to = {4.f, 0.f, 0.f};
        tween.ease = "Linear";
        tween.autoplay = autoplay;
        object->setActive(true);
        return tween;
    }
    // Wires the component's completion event to a counter.
    Counter& countCompletions(TweenComponent& tween) {
        Counter& counter = *world.createObject("Counter")->addComponent<Counter>();
        const TypeInfo* type = engine.types().find<Counter>();
        tween.onComplete.add(EventCall{counter.object(), type, type->operation("Hit"), {}});
        return counter;
    }
    static float x(const Component& component) { return component.transform().localPosition().x; }
};

// The component is made during frame 1 (its first frame); its tween plays from frame 2, by 0.25 s a frame.
TEST_F(TweenComponentTest, AutoplayPlaysFromTheFirstFrameAndRaisesItsEventAtTheEnd) {
    TweenAnimation& tween = animation();
    Counter& counter = countCompletions(tween);
    frames(1);
    EXPECT_EQ(x(tween), 0.f);
    // Two playing frames are 0.5 s, so half of the 4 units.
    frames(2);
    EXPECT_EQ(x(tween), 2.f);
    EXPECT_TRUE(tween.isPlaying());
    frames(2);
    EXPECT_EQ(x(tween), 4.f);
    EXPECT_TRUE(tween.isComplete());
    EXPECT_EQ(counter.hits, 1);
    // Further frames must not raise the event again.
    frames(3);
    EXPECT_EQ(counter.hits, 1);
}

TEST_F(TweenComponentTest, RestartByNameGoesBackToTheStartEvenAfterTheEnd) {
    TweenAnimation& tween = animation();
    frames(3);
    ASSERT_TRUE(engine.call(tween, "Restart"));
    // Restart moves the object back within the call, before another frame runs.
    EXPECT_EQ(x(tween), 0.f);
    frames(1);
    EXPECT_EQ(x(tween), 1.f);
    // Three frames would finish the move; the other two leave it standing at the end, so the next
    // Restart acts on a finished tween.
    frames(5);
    EXPECT_EQ(x(tween), 4.f);
    ASSERT_TRUE(engine.call(tween, "Restart"));  // finished: plays again
    EXPECT_EQ(x(tween), 0.f);
    frames(2);
    EXPECT_EQ(x(tween), 2.f);
}

TEST_F(TweenComponentTest, PauseByNameHoldsAndPlayGoesOn) {
    TweenAnimation& tween = animation();
    frames(2);
    ASSERT_TRUE(engine.call(tween, "Pause"));
    // One playing frame came before the pause, so x stays at 1 however many frames pass.
    frames(3);
    EXPECT_EQ(x(tween), 1.f);
    EXPECT_FALSE(tween.isPlaying());
    ASSERT_TRUE(engine.call(tween, "Play"));
    frames(1);
    EXPECT_EQ(x(tween), 2.f);
}

TEST_F(TweenComponentTest, WithoutAutoplayNothingMovesUntilPlay) {
    TweenAnimation& tween = animation("Button", false);
    // A place that lies on no part of the move, so any write by the waiting tween would show.
    tween.transform().setLocalPosition({9.f, 0.f, 0.f});
    frames(4);
    EXPECT_EQ(x(tween), 9.f);
    tween.Play();
    frames(1);
    EXPECT_EQ(x(tween), 1.f);  // from its own start, not from where the designer left the object
}

TEST_F(TweenComponentTest, PausedBeforeItsFirstFrameItDoesNotAutoplay) {
    // As a menu pauses every level button's animation before the buttons have run a frame.
    TweenAnimation& tween = animation();
    // The pause comes before the tween has been made and must still cancel the autoplay. Restart
    // then overrides it.
    tween.Pause();
    frames(4);
    EXPECT_EQ(x(tween), 0.f);
    tween.Restart();
    frames(1);
    EXPECT_EQ(x(tween), 1.f);
}

TEST_F(TweenComponentTest, ADeactivatedObjectsAnimationStandsAndGoesOnWhenActiveAgain) {
    TweenAnimation& tween = animation();
    frames(2);
    tween.gameObject().setActive(false);
    frames(3);
    EXPECT_EQ(x(tween), 1.f);
    // Two separate effects: the position is reset at once although the object is inactive, but
    // time does not run until it is active again.
    tween.Restart();  // meanwhile: back to the start at once, played once active
    EXPECT_EQ(x(tween), 0.f);
    frames(2);
    EXPECT_EQ(x(tween), 0.f);
    tween.gameObject().setActive(true);
    frames(1);
    EXPECT_EQ(x(tween), 1.f);
}

TEST_F(TweenComponentTest, ACopyPlaysItsOwnTween) {
    TweenAnimation& original = animation();
    frames(2);
    ObjectRef copyObject = world.instantiate(original.object());
    TweenAnimation& copy = *copyObject->getComponent<TweenAnimation>();
    // The original stood at x = 1 when it was copied. Setting the copy to 0 makes sure that its
    // later position comes from its own tween.
    copy.transform().setLocalPosition({0.f, 0.f, 0.f});
    original.Pause();
    frames(1);  // the copy's first frame: its own tween is made
    frames(2);
    EXPECT_EQ(x(original), 1.f);
    EXPECT_EQ(x(copy), 2.f);
    // The roles are swapped: with the copy paused and the original playing, a tween shared between
    // them would move or hold both.
    copy.Pause();
    original.Play();
    frames(1);
    EXPECT_EQ(x(original), 2.f);
    EXPECT_EQ(x(copy), 2.f);
}

TEST_F(TweenComponentTest, ScaleAndRotationAnimationsWithYoyoLoops) {
    TweenAnimation& pulse = animation("Pulse");
    pulse.animationType = "LocalScale";
    pulse.from = {1.f, 1.f, 1.f};
    pulse.to = {2.f, 2.f, 2.f};
    pulse.loops = InfiniteLoops;
    pulse.loopType = "Yoyo";
    TweenAnimation& spin = animation("Spin");
    spin.animationType = "LocalRotate";
    spin.to = {0.f, 90.f, 0.f};
    spin.snapping = true;
    // The pulse spends its second loop running from 2 back to 1, and half of that gives 1.5. The
    // spin has one loop and has stood at its end for half a second.
    frames(1 + 6);  // 1.5 s: half way back
    EXPECT_EQ(pulse.transform().localScale(), (Vector3{1.5f, 1.5f, 1.5f}));
    EXPECT_TRUE(pulse.isPlaying());
    // Compared as rotations because a quaternion and its negative stand for the same turn.
    EXPECT_TRUE(
        Quaternion::sameRotation(spin.transform().localRotation(), Quaternion::euler({0.f, 90.f, 0.f})));
    EXPECT_EQ(errors(), 0u);
}

TEST_F(TweenComponentTest, UnknownNamesAreOneErrorLineEach) {
    TweenAnimation& badEase = animation("BadEase");
    badEase.ease = "Bouncy";
    TweenAnimation& badType = animation("BadType");
    badType.animationType = "WorldMove";
    frames(3);
    EXPECT_EQ(errors(), 2u);
    EXPECT_TRUE(engine.log().contains(LogLevel::Error, "unknown ease 'Bouncy'"));
    EXPECT_TRUE(engine.log().contains(LogLevel::Error, "unknown animation type 'WorldMove'"));
    // Two playing frames give 0.75 * 4 = 3, so an unknown ease still moves the object, whereas an
    // unknown animation type leaves it where it is.
    EXPECT_EQ(x(badEase), 3.f);  // plays with the default ease: out quad at half time
    EXPECT_EQ(x(badType), 0.f);
    badType.Restart();
    frames(2);
    EXPECT_EQ(errors(), 2u);  // reported once
}

// Built without the fixture, so the engine has no TweenRunner. Four frames and a Restart must
// share one error line between them.
TEST(TweenComponentWithoutRunnerTest, OneErrorLineAndNothingMoves) {
    Engine engine(kitSettings(0.25));
    registerKitTypes(engine.types());
    ObjectRef object = engine.world().createObject("Button");
    TweenAnimation& tween = *object->addComponent<TweenAnimation>();
    tween.to = {4.f, 0.f, 0.f};
    for (int i = 0; i < 4; ++i) {
        engine.step();
    }
    tween.Restart();
    EXPECT_EQ(engine.log().count(LogLevel::Error), 1u);
    EXPECT_EQ(tween.transform().localPosition().x, 0.f);
}

class PathMovementTest : public TweenComponentTest {
  protected:
    // From (0,0,0) forward 10 units, then right 10 units.
    PathMovement& vehicle() {
        ObjectRef object = world.createObject("Jeep");
        object->setActive(false);
        PathMovement& path = *object->addComponent<PathMovement>();
        // The object's own place is the start of the path and is not listed among the waypoints.
        path.waypoints = {{0.f, 0.f, 10.f}, {10.f, 0.f, 10.f}};
        path.duration = 1.f;  // 20 units: 5 a frame
        object->setActive(true);
        return path;
    }
    static Vector3 at(const Component& component) { return component.transform().localPosition(); }
};

TEST_F(PathMovementTest, RunsThroughTheWaypointsAtAnEvenPace) {
    PathMovement& path = vehicle();
    Counter& counter = countCompletions(path);
    frames(1 + 1);
    EXPECT_EQ(at(path), (Vector3{0.f, 0.f, 5.f}));
    frames(1);
    // Half of the time ends on the corner because both legs are 10 units long.
    EXPECT_EQ(at(path), (Vector3{0.f, 0.f, 10.f}));
    frames(1);
    EXPECT_EQ(at(path), (Vector3{5.f, 0.f, 10.f}));
    frames(1);
    EXPECT_EQ(at(path), (Vector3{10.f, 0.f, 10.f}));
    EXPECT_EQ(counter.hits, 1);
}

TEST_F(PathMovementTest, PauseStopsTheVehicleAndPlayDrivesOn) {
    PathMovement& path = vehicle();
    frames(2);
    ASSERT_TRUE(engine.call(path, "Pause"));
    frames(4);
    EXPECT_EQ(at(path), (Vector3{0.f, 0.f, 5.f}));
    ASSERT_TRUE(engine.call(path, "Play"));
    frames(1);
    EXPECT_EQ(at(path), (Vector3{0.f, 0.f, 10.f}));
    ASSERT_TRUE(engine.call(path, "Restart"));
    EXPECT_EQ(at(path), Vector3::zero());
}

TEST_F(PathMovementTest, SpeedSetsTheTimeAndTheVehicleCanFaceItsWay) {
    PathMovement& path = vehicle();
    // Set after activation but before the first frame makes the tween. The speed then decides the
    // time, and the duration of 1 no longer counts.
    path.speed = 5.f;  // 20 units: 4 seconds
    path.orientToPath = true;
    // Twelve playing frames are 3 s or 15 units: the whole first leg and 5 units of the second, so
    // the vehicle faces right.
    frames(1 + 12);
    EXPECT_EQ(at(path), (Vector3{5.f, 0.f, 10.f}));
    EXPECT_TRUE(Vector3::approxEqual(path.transform().forward(), Vector3::right()));
    frames(4);
    EXPECT_EQ(at(path), (Vector3{10.f, 0.f, 10.f}));
}

TEST(PathPointTest, ZeroLengthLegsAndEndsAreSafe) {
    const std::vector<Vector3> points{{0.f, 0.f, 0.f}, {0.f, 0.f, 0.f}, {0.f, 0.f, 4.f}};
    // The distances run along the path from its start, one for each point. The repeated point
    // makes a first leg of length 0, which must not be divided by.
    const std::vector<float> distances{0.f, 0.f, 4.f};
    EXPECT_EQ(pointAlong(points, distances, 0.f).position, Vector3::zero());
    EXPECT_EQ(pointAlong(points, distances, 0.f).direction, Vector3::forward());
    // Half of the total length 4 is 2 units along the second leg.
    EXPECT_EQ(pointAlong(points, distances, 0.5f).position, (Vector3{0.f, 0.f, 2.f}));
    EXPECT_EQ(pointAlong(points, distances, 1.f).position, (Vector3{0.f, 0.f, 4.f}));
    // A single point is the answer at any progress, and no points give the origin.
    EXPECT_EQ(pointAlong({{1.f, 2.f, 3.f}}, {0.f}, 0.7f).position, (Vector3{1.f, 2.f, 3.f}));
    EXPECT_EQ(pointAlong({}, {}, 0.5f).position, Vector3::zero());
}

}  // namespace
}  // namespace salvo::testing
