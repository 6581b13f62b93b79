// The agent's movement primitives on a real navigation mesh, stepped at 1/60 s: the waypoint route, travel
// orders and the speed they show, ordered moves, the turn in place, footsteps and the model's yaw.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>

#include "engine/audio/HeadlessAudioBackend.h"
#include "kits/npc/WaypointGroup.h"
#include "tests/game/AgentTestSupport.h"

namespace salvo::testing {
namespace {

using ::testing::ElementsAreArray;

// Calls the agent's movement methods directly and checks what each leaves in the navigation agent,
// the animator and the agent's own fields. The constructor places an idle agent at the origin, so
// a test can still configure it before start() runs the scene. Orders such as TravelToPoint take
// effect within the call, while turns, footsteps and the model's yaw are routines that need frames
// to go on. The speed wanted is passed through speedAmt, which has to be set before the order that
// uses it.
class AIMovementTest : public AgentTest {
  protected:
    AIMovementTest() : ai(idleAgentAt("Soldier", {0.f, 0.f, 0.f})) {}

    // The footsteps played so far.
    int footsteps() const {
        // Counts by clip name; only the footstep test assigns this clip to the agent.
        int n = 0;
        for (const AudioPlayback& p : recordedAudio(const_cast<Engine&>(engine))->played()) {
            n += p.clip == "Pick" ? 1 : 0;
        }
        return n;
    }
    float yaw() const { return ai.transform().eulerAngles().y; }

    AI& ai;
};

TEST_F(AIMovementTest, WaypointRoutesAreWalkedBackAndForth) {
    start();
    struct Case {
        int length;
        std::vector<int> expected;  // the indices picked, entering at 0 counting forwards
    };
    // The route reverses at its ends without repeating them: with three points, 0 leads to 1 and
    // 2, then back through 1 to 0 and out again.
    const Case cases[] = {
        {3, {1, 2, 1, 0, 1, 2, 1}},
        {4, {1, 2, 3, 2, 1, 0, 1, 2}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.length);
        WaypointGroup& group = *world.createObject("Route")->addComponent<WaypointGroup>();
        for (int i = 0; i < c.length; ++i) {
            group.wayPoints.push_back(world.createObject("Waypoint " + std::to_string(i)));
        }
        ai.waypointGroup = group.refAs<WaypointGroup>();
        // The direction is kept in the agent. The three-point route ends on its way back from 2 to
        // 1, and that direction would otherwise carry over into the next route.
        ai.countBackwards = false;
        std::vector<int> walked;
        int n = 0;
        for (std::size_t i = 0; i < c.expected.size(); ++i) {
            // Each picked index is fed back as the current one, so a single wrong pick shifts the
            // rest of the sequence.
            n = group.indexOf(ai.PickNextWaypoint(n));
            walked.push_back(n);
        }
        EXPECT_THAT(walked, ElementsAreArray(c.expected));
    }
}

TEST_F(AIMovementTest, TravelOrdersSetTheDestinationAndShowTheSpeed) {
    start();
    const NavMeshAgent& nav = *ai.agent;
    // TravelToPoint reads the speed from here and shows it: run speed gives AnimState 2 and the
    // run step time, walk speed gives 1 and the walk step time.
    ai.speedAmt = ai.runSpeed;
    ai.TravelToPoint({5.f, 0.f, 5.f});
    EXPECT_TRUE(nav.hasPath());
    EXPECT_FALSE(nav.isStopped());
    EXPECT_FLOAT_EQ(nav.speed, 6.f);
    EXPECT_EQ(ai.animator()->getInteger("AnimState"), 2);
    EXPECT_FLOAT_EQ(ai.stepInterval, ai.runStepTime);

    ai.speedAmt = ai.walkSpeed;
    ai.walkStepTime = 0.7f;
    ai.TravelToPoint({-5.f, 0.f, 5.f});
    EXPECT_FLOAT_EQ(nav.speed, 1.f);
    EXPECT_EQ(ai.animator()->getInteger("AnimState"), 1);
    EXPECT_FLOAT_EQ(ai.stepInterval, 0.7f);

    // Within 2 s of a shot the attack pose stays while the agent stands.
    ai.attackTime = now() + 2.0;
    ai.SetSpeed(0.f);
    EXPECT_EQ(ai.animator()->getInteger("AnimState"), 1);
    EXPECT_FLOAT_EQ(ai.stepInterval, -1.f);
    ai.attackTime = now() - 0.1;
    ai.SetSpeed(0.f);
    EXPECT_EQ(ai.animator()->getInteger("AnimState"), 0);
    EXPECT_EQ(errors(), 0u);
}

TEST_F(AIMovementTest, ATravelOrderDuringAnAttackIsIgnored) {
    start();
    ai.speedAmt = ai.runSpeed;
    ai.TravelToPoint({5.f, 0.f, 5.f});
    const Vector3 destination = ai.agent->destination();
    ai.attackFinished = false;
    // The second order differs in both speed and place, so any part of it that got through would
    // show in the destination, the speed or AnimState.
    ai.speedAmt = 0.5f;
    ai.TravelToPoint({-8.f, 0.f, -3.f});
    EXPECT_EQ(ai.agent->destination(), destination);
    EXPECT_FLOAT_EQ(ai.agent->speed, 6.f);
    EXPECT_EQ(ai.animator()->getInteger("AnimState"), 2);
}

TEST_F(AIMovementTest, GoToPositionRecordsTheOrderAndCancelsATurn) {
    start();
    // The turn may last 5 s, so its end a few frames later can only come from the order.
    ai.startRoutine<&AI::RotateTowards>(Vector3{10.f, 0.f, 0.f}, 0.5f, 5.f, false);
    frames(2);
    EXPECT_TRUE(ai.turning);
    ai.GoToPosition({4.f, 0.f, 7.f}, true);
    EXPECT_EQ(ai.startPosition, (Vector3{4.f, 0.f, 7.f}));
    EXPECT_TRUE(ai.orderedMove);
    // GoToPosition only raises cancelRotate; the turn sees it on its next step, which takes a
    // frame.
    frames(1);
    EXPECT_FALSE(ai.turning);
    EXPECT_FALSE(ai.cancelRotate) << "cleared as the turn ends";
    ai.GoToPosition({1.f, 0.f, 1.f}, false);
    EXPECT_FALSE(ai.orderedMove);
}

TEST_F(AIMovementTest, ATurnFacesThePointStopsTheAgentAndEndsWithinItsTime) {
    start();
    ai.speedAmt = ai.runSpeed;
    ai.TravelToPoint({0.f, 0.f, 8.f});
    const double begun = now();
    // The arguments are the point, the turning speed, the time limit and whether to follow the
    // target. The turn runs its full 2 s even though it faces the point long before.
    const RoutineHandle turn = ai.startRoutine<&AI::RotateTowards>(Vector3{8.f, 0.f, 0.f}, 20.f, 2.f, false);
    EXPECT_TRUE(ai.turning);
    EXPECT_TRUE(ai.agent->isStopped());
    EXPECT_EQ(ai.animator()->getInteger("AnimState"), 0);
    seconds(1.0);
    EXPECT_NEAR(yaw(), 90.f, 0.5f);
    EXPECT_EQ(ai.lastVisibleTargetPosition, (Vector3{8.f, 0.f, 0.f}));
    while (ai.routineRunning(turn)) {
        frames(1);
    }
    EXPECT_LE(now() - begun, 2.0 + Step);
    EXPECT_GE(now() - begun, 2.0);
    EXPECT_FALSE(ai.turning);
    EXPECT_TRUE(ai.agent->isStopped()) << "the next travel order lets it go";

    // A slow turn toward a point behind stops at its time limit, short of it.
    const double slowBegun = now();
    // The agent faces 90 degrees and the point lies at 270, exactly opposite. At a speed of 0.2
    // the 0.5 s limit comes long before it gets there.
    const RoutineHandle slow =
        ai.startRoutine<&AI::RotateTowards>(Vector3{-8.f, 0.f, 0.f}, 0.2f, 0.5f, false);
    while (ai.routineRunning(slow)) {
        frames(1);
    }
    EXPECT_LE(now() - slowBegun, 0.5 + Step);
    EXPECT_GT(std::abs(yaw() - 270.f), 10.f);
    // Between opposite headings a rotation could also pass over the top; zero pitch and roll show
    // that the body turned about the vertical only.
    EXPECT_NEAR(ai.transform().eulerAngles().x, 0.f, 1e-3f);
    EXPECT_NEAR(ai.transform().eulerAngles().z, 0.f, 1e-3f);
}

TEST_F(AIMovementTest, ATurnTowardAPointStraightAboveEndsAtOnce) {
    start();
    // The offset (0, 5, 0) has no horizontal part and so gives no heading to turn to. The routine
    // must finish inside startRoutine, before any frame, and leave the rotation alone.
    const Vector3 above = ai.transform().position() + Vector3{0.f, 5.f, 0.f};
    const Quaternion before = ai.transform().rotation();
    const RoutineHandle turn = ai.startRoutine<&AI::RotateTowards>(above, 20.f, 2.f, false);
    EXPECT_FALSE(ai.routineRunning(turn));
    EXPECT_FALSE(ai.turning);
    EXPECT_EQ(ai.transform().rotation(), before);
}

TEST_F(AIMovementTest, AnAttackingTurnFollowsTheTarget) {
    start();
    ai.target = rig.player;
    ai.targetEyeHeight = 0.45f;
    // With the last argument true, the target replaces the given point: (8, 0, 0) would give a yaw
    // of 90, the player at -z gives 180.
    ai.startRoutine<&AI::RotateTowards>(Vector3{8.f, 0.f, 0.f}, 20.f, 2.f, true);
    seconds(1.0);
    const Vector3 player = rig.player->transform().position();
    EXPECT_TRUE(Vector3::approxEqual(ai.lastVisibleTargetPosition, player + Vector3{0.f, 0.45f, 0.f}, 1e-4f));
    EXPECT_NEAR(yaw(), 180.f, 0.5f) << "the player stands at -z";
}

TEST_F(AIMovementTest, FootstepsPlayOnlyWhileMovingAtTheirInterval) {
    ai.footSteps = {AudioClipRef("Pick")};
    start();
    ai.startRoutine<&AI::PlayFootSteps>();
    ai.SetSpeed(0.f);
    seconds(2.0);
    EXPECT_EQ(footsteps(), 0) << "standing";

    // The step time must be set before the order, because TravelToPoint copies it into
    // stepInterval.
    ai.walkStepTime = 0.5f;
    ai.speedAmt = ai.walkSpeed;
    ai.TravelToPoint({0.f, 0.f, 10.f});
    seconds(2.0);  // steps at 0, 0.5, 1.0 and 1.5 s
    EXPECT_EQ(footsteps(), 4);
    const AudioPlayback& last = recordedAudio(engine)->played().back();
    EXPECT_FLOAT_EQ(last.volume, 0.5f);
    EXPECT_FLOAT_EQ(last.pitch, 1.f);
    EXPECT_EQ(errors(), 0u);
}

TEST_F(AIMovementTest, TheModelTurnsTowardItsYawAt180DegreesASecond) {
    ObjectRef model = world.createObject("Model", ai.object());
    ai.objectWithAnims = model;
    ai.idleYaw = 90.f;
    ai.movingYaw = -30.f;
    start();
    ai.SetSpeed(0.f);
    ai.startRoutine<&AI::UpdateModelYaw>();  // its first step at once: 3 degrees of a 1/60 s frame
    EXPECT_NEAR(ai.yawAmt, 3.f, 0.01f);
    // Fourteen more frames make fifteen steps of 3 degrees, 45 in all.
    frames(14);
    EXPECT_NEAR(ai.yawAmt, 45.f, 0.01f);
    // Half a second is worth another 90 degrees, but the yaw stops at 90 and does not run on to
    // 135.
    seconds(0.5);
    EXPECT_FLOAT_EQ(ai.yawAmt, 90.f);
    EXPECT_NEAR(model->transform().localEulerAngles().y, 90.f, 0.01f);

    // Moving switches the goal from idleYaw to movingYaw, so the model turns back from 90 toward
    // -30.
    ai.speedAmt = ai.walkSpeed;
    ai.TravelToPoint({0.f, 0.f, 10.f});
    seconds(0.5);  // 90 degrees of the 120 toward -30
    EXPECT_NEAR(ai.yawAmt, 0.f, 0.01f);
    seconds(0.5);
    EXPECT_FLOAT_EQ(ai.yawAmt, -30.f);
}

}  // namespace
}  // namespace salvo::testing
