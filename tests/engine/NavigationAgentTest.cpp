// Agents on a floor with a pillar in the middle: walking around it, arriving, standing still, being off
// the mesh, placed anew, and refusing bad values without harm.

#include <algorithm>
#include <cmath>
#include <limits>

#include "NavigationFixture.h"
#include "engine/scene/Transform.h"

namespace salvo::testing {
namespace {

using ::testing::Values;

// Both points lie at z = 0, and the pillar covers x and z from -2 to 2, so the straight line
// between them runs through its middle and a walk has to go round.
constexpr Vector3 West{-7.f, 0.f, 0.f};
constexpr Vector3 East{7.f, 0.f, 0.f};

struct Arrival {
    const char* name;
    float stoppingDistance;
    float nearest;   // how close to the destination the agent may end up
    float farthest;  // and how far
    // GoogleTest finds this friend by argument-dependent lookup and prints the name where it would
    // otherwise dump the bytes of the struct.
    friend void PrintTo(const Arrival& a, std::ostream* out) { *out << a.name; }
};

class NavigationArrivalTest : public NavigationTest, public ::testing::WithParamInterface<Arrival> {};

TEST_P(NavigationArrivalTest, WalksAroundThePillarAndStopsNearItsDestination) {
    floorWithPillar();
    ASSERT_TRUE(nav->rebuild());
    NavMeshAgent& agent = agentAt("Walker", West);
    // Set before the destination is given, so the whole walk runs with this value.
    agent.stoppingDistance = GetParam().stoppingDistance;
    ASSERT_TRUE(agent.isOnNavMesh());

    ASSERT_TRUE(agent.setDestination(East));
    EXPECT_TRUE(agent.hasPath());
    EXPECT_FALSE(agent.pathPending());
    // The straight line is 14 m; the way round the pillar, keeping the agent radius clear, is longer.
    EXPECT_GT(agent.remainingDistance(), 14.5f);
    // Round the corners at (-2.5, 2.5) and (2.5, 2.5) the way is 5.15 + 5 + 5.15 = 15.3 m. The
    // bounds leave room for the mesh's cells on either side of that.
    EXPECT_LT(agent.remainingDistance(), 17.f);

    bool facedItsWay = false;
    float clearance = 100.f;
    // At 3.5 m/s the way takes under five of these fifteen seconds. The frames left over show that
    // the agent stays where it stopped.
    for (int frame = 0; frame < 60 * 15; ++frame) {
        engine.step();
        const Vector3 at = agent.transform().position();
        ASSERT_FALSE(insidePillar(at)) << "frame " << frame << " at " << at.x << ", " << at.z;
        // The larger of the two axis distances, less the pillar's half width: 5 at the start (-7,
        // 0), 0.5 at the corner point (2.5, 2.5). It never exceeds the true distance to the
        // pillar, so the check after the loop errs on the strict side.
        clearance = std::min(clearance, std::max(std::abs(at.x), std::abs(at.z)) - 2.f);
        const Vector3 v = agent.velocity();
        // A velocity near zero has no useful direction, so the heading is compared only at a good
        // walking pace. A dot product of 0.9 is about 26 degrees, and one such frame is enough.
        if (v.magnitude() > 2.f) {
            facedItsWay |= Vector3::dot(agent.transform().forward(), v.normalized()) > 0.9f;
        }
    }
    const float left = Vector3::distance(agent.transform().position(), East);
    EXPECT_GE(left, GetParam().nearest);
    EXPECT_LE(left, GetParam().farthest);
    // Arriving drops the path, also for the agent that stops 3 m short of its destination.
    EXPECT_FALSE(agent.hasPath());
    EXPECT_LT(agent.velocity().magnitude(), 0.01f);
    EXPECT_TRUE(facedItsWay) << "the object turns toward where the agent walks";
    // The mesh keeps the agent radius (0.5 m) clear of the pillar, give or take a cell.
    EXPECT_GT(clearance, 0.3f);
    EXPECT_EQ(errors(), 0u);
}

// With a stopping distance of 3 the agent has to end between 2 and 3.05 m away, so walking on to
// the destination fails as much as stopping early. With 0 the lower bound holds for every position
// and the upper one does the work.
INSTANTIATE_TEST_SUITE_P(Stops, NavigationArrivalTest,
                         Values(Arrival{"AtTheDestination", 0.f, 0.f, 0.5f},
                                Arrival{"AtItsStoppingDistance", 3.f, 2.f, 3.05f}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(NavigationTest, AnAgentAwayFromTheMeshSaysSoAndStaysPut) {
    floorWithPillar();
    ASSERT_TRUE(nav->rebuild());
    // The floor ends at 10 on both axes, so this is 30 m beyond it in x and in z.
    NavMeshAgent& agent = agentAt("Lost", {40.f, 0.f, 40.f});
    EXPECT_FALSE(agent.isOnNavMesh());
    EXPECT_FALSE(agent.hasPath());
    EXPECT_FALSE(agent.setDestination(East));
    EXPECT_FALSE(agent.setDestination(East));
    EXPECT_EQ(errors(), 1u) << "one line for an agent off the mesh, not one per call";
    EXPECT_TRUE(logged(LogLevel::Error, "'Lost': setDestination needs an agent on the navigation mesh"));
    runSeconds(1.0);
    // Compared exactly, not within a tolerance: an agent off the mesh must not write its transform
    // at all.
    EXPECT_EQ(agent.transform().position(), (Vector3{40.f, 0.f, 40.f}));
    EXPECT_EQ(agent.velocity(), Vector3::zero());
}

TEST_F(NavigationTest, AgentsWaitingForTheMeshArePlacedWhenItIsBuilt) {
    // Created before the floor exists and 0.3 m above its top, so the rebuild has to both find the
    // waiting agent and lower it.
    NavMeshAgent& agent = agentAt("Early", {-5.f, 0.3f, 5.f});
    EXPECT_FALSE(agent.isOnNavMesh()) << "no mesh yet";
    floorWithPillar();
    ASSERT_TRUE(nav->rebuild());
    EXPECT_TRUE(agent.isOnNavMesh());
    EXPECT_NEAR(agent.transform().position().y, 0.f, 0.15f) << "set down on the floor";
    EXPECT_TRUE(agent.setDestination(East));
}

TEST_F(NavigationTest, DisablingTakesTheAgentOffAndEnablingPlacesItAnew) {
    floorWithPillar();
    ASSERT_TRUE(nav->rebuild());
    NavMeshAgent& agent = agentAt("Walker", West);
    ASSERT_TRUE(agent.setDestination(East));
    runSeconds(0.5);

    agent.setEnabled(false);
    EXPECT_FALSE(agent.isOnNavMesh());
    EXPECT_FALSE(agent.hasPath());
    // Moved while disabled and lifted 0.4 m, so that enabling must place the agent from the
    // object's new position and not from where it left the mesh.
    agent.transform().setPosition({5.f, 0.4f, -6.f});
    runSeconds(0.2);
    EXPECT_EQ(agent.transform().position(), (Vector3{5.f, 0.4f, -6.f})) << "a disabled agent moves nothing";

    // No frame runs between this call and the checks: enabling places the agent at once.
    agent.setEnabled(true);
    EXPECT_TRUE(agent.isOnNavMesh());
    EXPECT_FALSE(agent.hasPath()) << "the old path is gone";
    const Vector3 at = agent.transform().position();
    EXPECT_NEAR(at.x, 5.f, 0.05f);
    EXPECT_NEAR(at.z, -6.f, 0.05f);
    EXPECT_NEAR(at.y, 0.f, 0.15f);

    // The same through the object's active flag, and away from the mesh.
    agent.gameObject().setActive(false);
    // 20 m past the floor's edge. Activating the object there leaves the agent off the mesh
    // without an error line; the error comes when such an agent is given a destination.
    agent.transform().setPosition({0.f, 0.f, 30.f});
    agent.gameObject().setActive(true);
    EXPECT_FALSE(agent.isOnNavMesh());
    EXPECT_EQ(errors(), 0u);
}

TEST_F(NavigationTest, WarpAndMovingTheObjectPlaceTheAgentAnew) {
    floorWithPillar();
    ASSERT_TRUE(nav->rebuild());
    NavMeshAgent& agent = agentAt("Walker", West);
    ASSERT_TRUE(agent.setDestination(East));
    runSeconds(0.5);

    EXPECT_TRUE(agent.warp({-6.f, 0.f, -6.f}));
    EXPECT_FALSE(agent.hasPath());
    EXPECT_NEAR(agent.transform().position().x, -6.f, 0.05f);

    // With no mesh near the target the call returns false but still moves the object there, unlike
    // a warp to a value that is not finite, which is refused.
    EXPECT_FALSE(agent.warp({0.f, 0.f, 40.f}));
    EXPECT_FALSE(agent.isOnNavMesh());
    EXPECT_EQ(agent.transform().position(), (Vector3{0.f, 0.f, 40.f}));

    // Game code moving the object back over the floor puts the agent back on the mesh at the next frame.
    agent.transform().setPosition({6.f, 0.2f, 6.f});
    // The moved transform is noticed during a frame, so the agent is not back on the mesh before
    // this step.
    engine.step();
    EXPECT_TRUE(agent.isOnNavMesh());
    ASSERT_TRUE(agent.setDestination({6.f, 0.f, -6.f}));
    // The way is a straight 12 m at x = 6, clear of the pillar, which takes about 3.5 s at full
    // speed.
    runSeconds(6.0);
    EXPECT_LT(Vector3::distance(agent.transform().position(), {6.f, 0.f, -6.f}), agent.radius);
    EXPECT_EQ(errors(), 0u);
}

TEST_F(NavigationTest, ARebuildKeepsWalkingAgentsOnTheirWayRoundNewObstacles) {
    floorWithPillar();
    ASSERT_TRUE(nav->rebuild());
    NavMeshAgent& agent = agentAt("Walker", West);
    ASSERT_TRUE(agent.setDestination(East));
    runSeconds(0.5);

    // Spans x from 4 to 5 and z from -6 to 6, so it crosses the ways round both sides of the
    // pillar and leaves 4 m of floor free at each end. After half a second the agent is still west
    // of the pillar.
    box("Wall", {4.5f, 1.f, 0.f}, {1.f, 2.f, 12.f}, false);
    ASSERT_TRUE(nav->rebuild());
    EXPECT_TRUE(agent.hasPath());
    for (int frame = 0; frame < 60 * 12; ++frame) {
        engine.step();
        const Vector3 at = agent.transform().position();
        // The bounds are the wall's half sizes, without the agent radius: the agent's centre may
        // come close but must not enter.
        ASSERT_FALSE(std::abs(at.x - 4.5f) < 0.5f && std::abs(at.z) < 6.f) << "frame " << frame;
    }
    EXPECT_LT(Vector3::distance(agent.transform().position(), East), agent.radius);
}

TEST_F(NavigationTest, AStoppedAgentBrakesKeepsItsPathAndGoesOnWhenLetGo) {
    floorWithPillar();
    ASSERT_TRUE(nav->rebuild());
    NavMeshAgent& agent = agentAt("Walker", West);
    ASSERT_TRUE(agent.setDestination(East));
    runSeconds(1.0);
    // Makes sure the agent is really walking, since otherwise standing still later would prove
    // nothing about braking.
    ASSERT_GT(agent.velocity().magnitude(), 2.f);

    agent.setStopped(true);
    runSeconds(1.0);  // 3.5 m/s at 8 m/s^2 stops well within a second
    const Vector3 stoodAt = agent.transform().position();
    runSeconds(0.5);
    EXPECT_TRUE(agent.isStopped());
    EXPECT_TRUE(Vector3::approxEqual(agent.transform().position(), stoodAt, 1e-3f));
    EXPECT_TRUE(agent.hasPath());
    // Roughly 11 m of the way are left after one second of walking and the braking; a path cut
    // short by the stop would fall below the bound.
    EXPECT_GT(agent.remainingDistance(), 5.f);

    agent.setStopped(false);
    runSeconds(8.0);
    EXPECT_LT(Vector3::distance(agent.transform().position(), East), agent.radius);
}

TEST_F(NavigationTest, TimeScaleZeroStandsAgentsStill) {
    floorWithPillar();
    ASSERT_TRUE(nav->rebuild());
    NavMeshAgent& agent = agentAt("Walker", West);
    ASSERT_TRUE(agent.setDestination(East));
    runSeconds(0.5);
    const Vector3 before = agent.transform().position();

    ASSERT_TRUE(engine.clock().setTimeScale(0.0));
    // Counts frames, not game time, so sixty frames still run while the clock stands.
    runSeconds(1.0);
    EXPECT_EQ(agent.transform().position(), before);

    ASSERT_TRUE(engine.clock().setTimeScale(1.0));
    runSeconds(0.5);
    EXPECT_GT(Vector3::distance(agent.transform().position(), before), 1.f);
}

// The error counts add up through the test, from 2 to 5, so the order of its parts matters.
TEST_F(NavigationTest, BadArgumentsAreOneErrorLineEachAndHarmNothing) {
    floorWithPillar();
    ASSERT_TRUE(nav->rebuild());
    NavMeshAgent& agent = agentAt("Walker", West);
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();

    EXPECT_FALSE(agent.setDestination({nan, 0.f, 0.f}));
    EXPECT_FALSE(agent.warp({0.f, inf, 0.f}));
    EXPECT_EQ(errors(), 2u);
    EXPECT_TRUE(agent.isOnNavMesh()) << "a refused warp leaves the agent where it was";

    // A bad value set while walking is reported once and the agent goes on with its last good values.
    ASSERT_TRUE(agent.setDestination(East));
    // A plain field takes the value unchecked. It is judged when the frames run, and thirty of
    // them add a single error line.
    agent.speed = -1.f;
    runSeconds(0.5);
    EXPECT_EQ(errors(), 3u);
    EXPECT_TRUE(logged(LogLevel::Error, "keeping the previous values"));
    EXPECT_GT(agent.velocity().magnitude(), 1.f);
    agent.speed = 3.5f;

    // An agent enabled with a bad radius stays off the mesh until the value is put right.
    ObjectRef other = world.createObject("Crooked");
    // Inactive while the component is added, so the agent first comes live with the bad radius.
    // With agentAt it would be placed at once with the default one.
    other->setActive(false);
    other->transform().setPosition({-6.f, 0.f, 6.f});
    Ref<NavMeshAgent> crooked = other->addComponent<NavMeshAgent>();
    crooked->radius = -0.5f;
    other->setActive(true);
    EXPECT_FALSE(crooked->isOnNavMesh());
    EXPECT_EQ(errors(), 4u);
    EXPECT_TRUE(logged(LogLevel::Error, "'Crooked': radius -0.5"));
    crooked->radius = 0.4f;
    engine.step();
    EXPECT_TRUE(crooked->isOnNavMesh());

    // Calls on a disabled agent.
    crooked->setEnabled(false);
    EXPECT_FALSE(crooked->setDestination(East));
    EXPECT_EQ(errors(), 5u);
    EXPECT_TRUE(logged(LogLevel::Error, "setDestination needs an enabled agent"));
}

TEST_F(NavigationTest, AgentsBeyondTheCrowdsCapacityStayOffTheMesh) {
    floorWithPillar();
    // In the world before the rebuild, which is when the crowd takes its size from the settings.
    world.createObject("Navigation")->addComponent<NavigationSettings>()->maxAgents = 2;
    ASSERT_TRUE(nav->rebuild());
    NavMeshAgent& a = agentAt("A", {-6.f, 0.f, -6.f});
    NavMeshAgent& b = agentAt("B", {-6.f, 0.f, 6.f});
    NavMeshAgent& c = agentAt("C", {6.f, 0.f, 6.f});
    EXPECT_TRUE(a.isOnNavMesh());
    EXPECT_TRUE(b.isOnNavMesh());
    EXPECT_FALSE(c.isOnNavMesh());
    EXPECT_EQ(errors(), 1u);
    EXPECT_TRUE(
        logged(LogLevel::Error, "'C' stays off the navigation mesh: all 2 places of the crowd are taken"));

    // A place that comes free is taken by the next agent placed.
    a.setEnabled(false);
    // C did not get in when it was created and is still enabled, so it is switched off first to
    // make the next line a real enabling, which asks for a place again.
    c.setEnabled(false);
    c.setEnabled(true);
    EXPECT_TRUE(c.isOnNavMesh());
}

}  // namespace
}  // namespace salvo::testing
