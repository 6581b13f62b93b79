// Destinations searched through the frame's budget: an agent waiting for its search has no path and then
// walks, a flood of destinations is served within the frames its searches cost, the remaining distance
// follows path changes and walking, destinations off the mesh or out of reach, the crowd growing under
// walking agents without changing a step of theirs, and a long frame's cap.

#include <algorithm>
#include <climits>
#include <cmath>
#include <memory>
#include <vector>

#include "NavigationFixture.h"
#include "engine/navigation/PathQueue.h"
#include "engine/scene/Transform.h"

namespace salvo::testing {
namespace {

constexpr Vector3 West{-7.f, 0.f, 0.f};
constexpr Vector3 East{7.f, 0.f, 0.f};
// A walkable island east of the floor (x from 12 to 16), 2 m across the gap from its edge.
constexpr Vector3 Island{14.f, 0.f, 0.f};

// A frame's budget of one search iteration: every search of a few polygons spans frames.
class TightBudgetTest : public NavigationTest {
  protected:
    TightBudgetTest() : NavigationTest(1) {}
};

TEST_F(TightBudgetTest, AnAgentWaitingForItsSearchHasNoPathStandsAndThenWalks) {
    floorWithPillar();
    ASSERT_TRUE(nav->rebuild());
    NavMeshAgent& agent = agentAt("Walker", West);
    const Vector3 start = agent.transform().position();

    ASSERT_TRUE(agent.setDestination(East));
    EXPECT_TRUE(agent.pathPending());
    EXPECT_FALSE(agent.hasPath());
    EXPECT_EQ(agent.remainingDistance(), 0.f);
    EXPECT_TRUE(Vector3::approxEqual(agent.destination(), East, 0.2f)) << "the destination, as placed";

    int frames = 0;
    while (agent.pathPending() && frames < 60) {
        engine.step();
        ++frames;
        if (agent.pathPending()) {
            EXPECT_EQ(agent.transform().position(), start) << "frame " << frames;
            EXPECT_FALSE(agent.hasPath());
        }
    }
    EXPECT_GT(frames, 1) << "the search took more than one frame's budget";
    EXPECT_LT(frames, 60);
    EXPECT_TRUE(agent.hasPath());
    EXPECT_GT(agent.remainingDistance(), 14.5f);

    runSeconds(8.0);
    EXPECT_LT(Vector3::distance(agent.transform().position(), East), agent.radius);
    EXPECT_FALSE(agent.hasPath());
    EXPECT_FALSE(agent.pathPending());
    EXPECT_EQ(errors(), 0u);
}

TEST_F(TightBudgetTest, AWaitingAgentTakesANewDestinationInItsTurnAndDropsItWhenMovedOrReset) {
    floorWithPillar();
    ASSERT_TRUE(nav->rebuild());
    NavMeshAgent& first = agentAt("First", West);
    NavMeshAgent& second = agentAt("Second", {-7.f, 0.f, 6.f});
    ASSERT_TRUE(first.setDestination(East));
    ASSERT_TRUE(second.setDestination(East));
    ASSERT_TRUE(first.pathPending() && second.pathPending());

    // A new destination for a waiting agent replaces its search, which keeps its place in the queue.
    const Vector3 northEast{7.f, 0.f, 7.f};
    ASSERT_TRUE(second.setDestination(northEast));
    EXPECT_EQ(nav->pathsPending(), 2);
    EXPECT_TRUE(Vector3::approxEqual(second.destination(), northEast, 0.2f));
    framesUntilSettled(120);
    ASSERT_TRUE(first.hasPath() && second.hasPath());
    runSeconds(8.0);
    EXPECT_LT(Vector3::distance(second.transform().position(), northEast), second.radius);

    // Reset or warped while waiting: the search is dropped.
    ASSERT_TRUE(first.setDestination(West));
    ASSERT_TRUE(second.setDestination(West));
    first.resetPath();
    EXPECT_TRUE(second.warp({6.f, 0.f, -6.f}));
    EXPECT_FALSE(first.pathPending() || second.pathPending());
    EXPECT_EQ(nav->pathsPending(), 0);
    runSeconds(1.0);
    EXPECT_FALSE(first.hasPath() || second.hasPath());
    EXPECT_EQ(errors(), 0u);
}

// Where a destination out of reach takes an agent: searched at once, and waiting its turn.
struct Reach {
    const char* name;
    int budget;
};

class ReachTest : public NavigationTest, public ::testing::WithParamInterface<Reach> {
  protected:
    ReachTest() : NavigationTest(GetParam().budget) {}
};

TEST_P(ReachTest, OffTheMeshIsRefusedAndOutOfReachWalksToTheNearestReachablePoint) {
    floorWithPillar();
    box("Island", {14.f, -0.5f, 0.f}, {4.f, 1.f, 4.f}, true);
    ASSERT_TRUE(nav->rebuild());
    NavMeshAgent& agent = agentAt("Walker", West);
    ASSERT_TRUE(agent.setDestination({-7.f, 0.f, 7.f}));
    framesUntilSettled(60);
    ASSERT_TRUE(agent.hasPath());
    const float left = agent.remainingDistance();

    // No mesh near the target: refused, and the agent keeps its way.
    EXPECT_FALSE(agent.setDestination({0.f, 0.f, 40.f}));
    EXPECT_TRUE(agent.hasPath());
    EXPECT_FALSE(agent.pathPending());
    EXPECT_EQ(agent.remainingDistance(), left);

    // On the island: the path ends at the floor's edge, as near the island as the floor reaches.
    ASSERT_TRUE(agent.setDestination(Island));
    framesUntilSettled(60);
    ASSERT_TRUE(agent.hasPath());
    const Vector3 end = agent.destination();
    EXPECT_LT(end.x, 10.f);
    EXPECT_GT(end.x, 9.f);
    // The crowd keeps an agent its radius clear of the mesh's border, so it stands that far short of an
    // end on the border, on its path still.
    runSeconds(10.0);
    const float gap = Vector3::distance(agent.transform().position(), end);
    EXPECT_GT(gap, agent.radius - 0.1f);
    EXPECT_LT(gap, agent.radius + 0.05f);
    EXPECT_LT(agent.velocity().magnitude(), 0.05f);
    EXPECT_TRUE(agent.hasPath());
    EXPECT_NEAR(agent.remainingDistance(), gap, 0.05f);
    EXPECT_EQ(errors(), 0u);
}

INSTANTIATE_TEST_SUITE_P(Searches, ReachTest, ::testing::Values(Reach{"AtOnce", 4096}, Reach{"Queued", 1}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(NavigationTest, TheRemainingDistanceFollowsPathChangesAndWalking) {
    floorWithPillar();
    ASSERT_TRUE(nav->rebuild());
    NavMeshAgent& agent = agentAt("Walker", West);
    EXPECT_EQ(agent.remainingDistance(), 0.f) << "no path";

    // Straight along the floor's south side: the path's length is the distance.
    ASSERT_TRUE(agent.setDestination({-7.f, 0.f, -7.f}));
    EXPECT_NEAR(agent.remainingDistance(), 7.f, 0.1f);
    ASSERT_TRUE(agent.setDestination({7.f, 0.f, -7.f}));
    EXPECT_NEAR(agent.remainingDistance(), std::hypot(14.f, 7.f), 0.1f) << "measured for the new path";

    runSeconds(1.0);
    const Vector3 at = agent.transform().position();
    EXPECT_NEAR(agent.remainingDistance(), Vector3::distance(at, {7.f, 0.f, -7.f}), 0.1f) << "after walking";
    EXPECT_EQ(agent.remainingDistance(), agent.remainingDistance());

    agent.resetPath();
    EXPECT_EQ(agent.remainingDistance(), 0.f);
}

// A path searched a slice at a time is the one found at once, reachable or not.
TEST_F(NavigationTest, APathSearchedAcrossManyRunsIsTheOneFoundAtOnce) {
    floorWithPillar();
    box("Island", {14.f, -0.5f, 0.f}, {4.f, 1.f, 4.f}, true);
    ASSERT_TRUE(nav->rebuild());
    NavMesh& mesh = *nav->mesh();
    std::string problem;
    std::unique_ptr<PathQueue> queue = PathQueue::create(mesh, problem);
    ASSERT_NE(queue, nullptr) << problem;
    const Vector3 extents{2.f, 2.f, 2.f};
    const NavPoint from = *mesh.nearest(West, extents);
    for (const Vector3 target : {East, Island, Vector3{-6.f, 0.f, 0.5f}}) {
        const NavPoint to = *mesh.nearest(target, extents);
        ASSERT_TRUE(queue->request(0, from, to));
        std::vector<PathQueue::Finished> done;
        int runs = 0;
        while (done.empty() && runs < 1000) {
            int budget = 1;
            done = queue->run(budget);
            ++runs;
        }
        ASSERT_EQ(done.size(), 1u);
        const std::optional<NavPath> atOnce = mesh.findPath(from, to);
        ASSERT_TRUE(atOnce && done[0].path);
        EXPECT_EQ(done[0].path->polygons, atOnce->polygons);
        EXPECT_EQ(done[0].path->end, atOnce->end);
        EXPECT_EQ(done[0].path->partial, atOnce->partial);
        EXPECT_EQ(queue->size(), 0);
    }
    EXPECT_FALSE(queue->request(0, from, NavPoint{}));
}

// 1,000 agents on a 40 x 40 m floor with five pillars, each sent across it in the same frame.
TEST_F(NavigationTest, AThousandDestinationsInOneFrameAreServedWithinTheFramesTheirSearchesCost) {
    box("Floor", {0.f, -0.5f, 0.f}, {40.f, 1.f, 40.f}, true);
    pillar = box("Pillar", {0.f, 1.f, 0.f}, {4.f, 2.f, 4.f}, false);
    for (const Vector3 at : {Vector3{-9.f, 1.f, -9.f}, Vector3{9.f, 1.f, 9.f}, Vector3{-9.f, 1.f, 9.f},
                             Vector3{9.f, 1.f, -9.f}}) {
        box("Pillar", at, {2.f, 2.f, 2.f}, false);
    }
    ASSERT_TRUE(nav->rebuild());
    std::vector<NavMeshAgent*> agents;
    for (int i = 0; agents.size() < 1000; ++i) {
        const int row = i / 30;
        const Vector3 at{-18.f + 1.2f * static_cast<float>(i % 30), 0.f,
                         -18.f + 0.9f * static_cast<float>(row)};
        if ((std::abs(at.x) < 3.f && std::abs(at.z) < 3.f) ||
            (std::abs(std::abs(at.x) - 9.f) < 2.f && std::abs(std::abs(at.z) - 9.f) < 2.f)) {
            continue;  // not in or by a pillar
        }
        NavMeshAgent& agent = agentAt("Agent", at);
        agent.radius = 0.25f;
        agents.push_back(&agent);
    }
    ASSERT_EQ(nav->agentsOnMesh(), 1000);
    EXPECT_GE(nav->crowdCapacity(), 1000) << "the crowd grew to take them all";

    // What the searches cost, from a queue of their own with no limit.
    NavMesh& mesh = *nav->mesh();
    std::string problem;
    std::unique_ptr<PathQueue> measure = PathQueue::create(mesh, problem);
    std::vector<Vector3> targets;
    for (std::size_t i = 0; i < agents.size(); ++i) {
        const Vector3 at = agents[i]->transform().position();
        targets.push_back({-at.x, 0.f, -at.z});
        ASSERT_TRUE(measure->request(static_cast<int>(i), *mesh.nearest(at, {2.f, 2.f, 2.f}),
                                     *mesh.nearest(targets.back(), {2.f, 2.f, 2.f})));
    }
    int unlimited = INT_MAX;
    ASSERT_EQ(measure->run(unlimited).size(), agents.size());
    const long long cost = INT_MAX - static_cast<long long>(unlimited);
    const long long budget = nav->pathSearchBudget();
    ASSERT_GT(cost, 2 * budget) << "the flood must outlast a frame's budget for this to test anything";

    for (std::size_t i = 0; i < agents.size(); ++i) {
        ASSERT_TRUE(agents[i]->setDestination(targets[i]));
    }
    const long long servedAtOnce = static_cast<long long>(
        std::count_if(agents.begin(), agents.end(), [](const NavMeshAgent* a) { return a->hasPath(); }));
    EXPECT_GT(servedAtOnce, 0);
    EXPECT_LT(servedAtOnce, 1000);
    // The first frame's budget was spent on the spot; the rest takes one budget a frame.
    const long long expected = (cost + budget - 1) / budget - 1;
    const int frames = framesUntilSettled(1000);
    EXPECT_GE(frames, expected - 1);
    EXPECT_LE(frames, expected + 1);
    for (const NavMeshAgent* agent : agents) {
        ASSERT_TRUE(agent->hasPath() ||
                    Vector3::distance(agent->transform().position(), agent->destination()) < 0.2f);
    }
    EXPECT_EQ(errors(), 0u);
}

// Two runs of the same walk: one on a crowd made large enough at the start, one whose crowd grows while
// the walkers are under way. Each step of each agent is the same in both. Agents larger than the mesh's
// radius take more room in the crowd's neighbour grid, which the crowd must grow for too, or they would
// lose sight of their neighbours.
struct Yard {
    Engine engine{testSettings()};
    NavigationSystem* nav = nullptr;
    std::vector<NavMeshAgent*> walkers;
    std::vector<NavMeshAgent*> newcomers;

    float radius = 0.5f;

    Yard(int fillers, float agentRadius, const std::filesystem::path& cache) : radius(agentRadius) {
        registerNavigationTypes(engine.types());
        nav = &engine.addSystem(std::make_unique<NavigationSystem>(engine, NavigationOptions{cache, false}));
        World& world = engine.world();
        ObjectRef floor = world.createObject("Floor");
        floor->transform().setPosition({0.f, -0.5f, 0.f});
        floor->addComponent<NavigationGeometry>()->size = {20.f, 1.f, 20.f};
        ObjectRef pillar = world.createObject("Pillar");
        pillar->transform().setPosition({0.f, 1.f, 0.f});
        Ref<NavigationGeometry> solid = pillar->addComponent<NavigationGeometry>();
        solid->size = {4.f, 2.f, 4.f};
        solid->walkable = false;
        walkers = {agent(West), agent({7.f, 0.f, 1.f})};
        std::vector<NavMeshAgent*> filling;
        filling.reserve(static_cast<std::size_t>(fillers));
        for (int i = 0; i < fillers; ++i) {
            // Off the mesh: counted by the crowd's first size, never in it.
            filling.push_back(agent({100.f + static_cast<float>(i), 0.f, 100.f}));
        }
        nav->rebuild();  // the crowd is made for the agents enrolled now
        for (NavMeshAgent* filler : filling) {
            filler->gameObject().setActive(false);
        }
        walkers[0]->setDestination(East);
        walkers[1]->setDestination({-7.f, 0.f, 1.f});
    }
    NavMeshAgent* agent(Vector3 at) {
        ObjectRef object = engine.world().createObject("Agent");
        object->transform().setPosition(at);
        object->setActive(false);
        Ref<NavMeshAgent> added = object->addComponent<NavMeshAgent>();
        added->radius = radius;
        object->setActive(true);
        return added.get();
    }
    std::vector<Vector3> positions() const {
        std::vector<Vector3> all;
        for (const auto* group : {&walkers, &newcomers}) {
            for (const NavMeshAgent* a : *group) {
                all.push_back(a->transform().position());
                all.push_back(a->velocity());
            }
        }
        return all;
    }
};

struct Growth {
    const char* name;
    float radius;
    int fillers;  // places the roomy crowd has beyond the walkers'
    friend void PrintTo(const Growth& g, std::ostream* out) { *out << g.name; }
};

class GrowthTest : public ::testing::TestWithParam<Growth> {};

TEST_P(GrowthTest, GrowingTheCrowdLeavesEveryAgentsWalkAsItWas) {
    const Growth& g = GetParam();
    Yard roomy(g.fillers, g.radius, freshFolder("roomy"));
    Yard growing(0, g.radius, freshFolder("growing"));
    ASSERT_EQ(roomy.nav->crowdCapacity(), g.fillers + 2);
    ASSERT_LE(growing.nav->crowdCapacity(), 8);
    for (int frame = 0; frame < 540; ++frame) {
        if (frame == 40) {
            // Nine newcomers come while the walkers are on their way, two of them sent off at once.
            for (Yard* yard : {&roomy, &growing}) {
                for (int i = 0; i < 9; ++i) {
                    yard->newcomers.push_back(yard->agent({-8.f + 2.f * static_cast<float>(i), 0.f, -8.f}));
                }
                yard->newcomers[0]->setDestination({8.f, 0.f, 8.f});
                yard->newcomers[8]->setDestination({-8.f, 0.f, 8.f});
            }
            ASSERT_GT(growing.nav->crowdCapacity(), 8) << "grown past its 8 places";
            ASSERT_EQ(roomy.nav->crowdCapacity(), g.fillers + 2);
            ASSERT_TRUE(growing.walkers[0]->hasPath() && growing.walkers[1]->hasPath());
        }
        roomy.engine.step();
        growing.engine.step();
        ASSERT_EQ(roomy.positions(), growing.positions()) << "frame " << frame;
    }
    // Agents of the mesh's radius get there; larger ones crowd each other round the pillar, yet walk.
    const float reach = g.radius <= 0.5f ? 0.5f : 5.f;
    EXPECT_LT(Vector3::distance(growing.walkers[0]->transform().position(), East), reach);
    EXPECT_LT(Vector3::distance(growing.walkers[1]->transform().position(), {-7.f, 0.f, 1.f}), reach);
    EXPECT_EQ(growing.engine.log().count(LogLevel::Error), 0u);
}

// 11 agents of 1.5 m fill 16 grid cells each, the room of 44 places.
INSTANTIATE_TEST_SUITE_P(Agents, GrowthTest,
                         ::testing::Values(Growth{"OfTheMeshsRadius", 0.5f, 10}, Growth{"Larger", 1.5f, 50}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(NavigationTest, ALongFrameWalksAgentsNoMoreThanAFifthOfASecond) {
    floorWithPillar();
    ASSERT_TRUE(nav->rebuild());
    NavMeshAgent& agent = agentAt("Walker", {-7.f, 0.f, -7.f});
    ASSERT_TRUE(agent.setDestination({7.f, 0.f, -7.f}));
    runSeconds(1.0);
    ASSERT_GT(agent.velocity().magnitude(), 3.f);
    const Vector3 before = agent.transform().position();
    engine.step(2.0);  // a two-second stall
    const float walked = Vector3::distance(agent.transform().position(), before);
    EXPECT_GT(walked, 0.5f);
    EXPECT_LE(walked, 3.5f * 0.2f + 0.05f);
    // And the next frame is an ordinary one.
    const Vector3 after = agent.transform().position();
    engine.step();
    EXPECT_LE(Vector3::distance(agent.transform().position(), after), 3.5f / 60.f + 0.01f);
}

// A straight walk across the mesh: past the pillar's side it reaches, through the pillar it does not.
TEST_F(NavigationTest, AStraightWalkReachesOnlyWhatNothingStandsBetween) {
    floorWithPillar();
    ASSERT_TRUE(nav->rebuild());
    const NavMesh& mesh = *nav->mesh();
    const std::optional<NavPoint> west = mesh.nearest(West, {1.f, 2.f, 1.f});
    ASSERT_TRUE(west);
    EXPECT_FALSE(mesh.straightWalk(*west, East)) << "the pillar stands between";
    EXPECT_TRUE(mesh.straightWalk(*west, {2.f, 0.f, 8.f})) << "past its corner";
    EXPECT_TRUE(mesh.straightWalk(*west, {-7.f, 0.f, -6.f}));
    EXPECT_FALSE(mesh.straightWalk(*west, Island)) << "off the floor's edge";
}

}  // namespace
}  // namespace salvo::testing
