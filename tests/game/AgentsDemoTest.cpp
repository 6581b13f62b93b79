// The "AgentsDemo" scene and the agents' sketch of it, with the agents on their own routines: the scene
// loads from the build list and its agents stand on the navigation mesh; the patrol soldier walks its
// route behind the north wall, waypoint after waypoint; at a moment the sketch tells who sees the player,
// who is kept from him by a wall and who has him in its blind zone, and carries the level, the senses and
// the ways.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <string>
#include <vector>

#include "engine/content/SceneManager.h"
#include "engine/navigation/NavMeshAgent.h"
#include "engine/runtime/Engine.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/World.h"
#include "game/GameSetup.h"
#include "game/ai/AI.h"
#include "game/ai/AgentSketch.h"
#include "kits/npc/NPCRegistry.h"
#include "kits/npc/WaypointGroup.h"
#include "kits/player/PlayerHealth.h"
#include "tests/game/GameTestSupport.h"

namespace salvo::testing {
namespace {

class AgentsDemoTest : public ::testing::Test {
  protected:
    AgentsDemoTest() : engine(quietSettings()) { setUpEngine(engine); }
    void SetUp() override { ASSERT_TRUE(engine.scenes().loadSceneNow("AgentsDemo")); }
    void TearDown() override { printLogIfFailed(engine); }
    void seconds(double s) {
        for (int i = 0; i < static_cast<int>(std::lround(s * 60.0)); ++i) {
            engine.step();
        }
    }
    Ref<AI> agent(const std::string& name) {
        const ObjectRef object = engine.world().find(name);
        return object ? object->getComponent<AI>() : Ref<AI>();
    }
    static const SketchAgent* inSketch(const AgentSketch& sketch, const std::string& name) {
        const auto found = std::find_if(sketch.agents.begin(), sketch.agents.end(),
                                        [&](const SketchAgent& a) { return a.name == name; });
        return found == sketch.agents.end() ? nullptr : &*found;
    }

    Engine engine;
};

// Whether the segment a-b crosses the convex outline seen from above (x and z).
bool crossesOutline(Vector3 a, Vector3 b, const std::vector<Vector3>& outline) {
    // Clipping the segment against each edge's half plane; the outline may wind either way.
    float area = 0.f;
    for (std::size_t i = 0; i < outline.size(); ++i) {
        const Vector3& p = outline[i];
        const Vector3& q = outline[(i + 1) % outline.size()];
        area += p.x * q.z - q.x * p.z;
    }
    const float side = area > 0.f ? 1.f : -1.f;
    float enter = 0.f;
    float leave = 1.f;
    for (std::size_t i = 0; i < outline.size(); ++i) {
        const Vector3& p = outline[i];
        const Vector3& q = outline[(i + 1) % outline.size()];
        const auto inside = [&](Vector3 v) {
            return side * ((q.x - p.x) * (v.z - p.z) - (q.z - p.z) * (v.x - p.x));
        };
        const float at = inside(a);
        const float bt = inside(b);
        if (at < 0.f && bt < 0.f) {
            return false;
        }
        if (at < 0.f) {
            enter = std::max(enter, at / (at - bt));
        } else if (bt < 0.f) {
            leave = std::min(leave, at / (at - bt));
        }
    }
    return enter < leave;
}

// The walls of the sketch the agent's sight line crosses.
std::vector<std::string> wallsAcross(const AgentSketch& sketch, const SketchAgent& a) {
    std::vector<std::string> walls;
    for (const SketchCollider& c : sketch.colliders) {
        const bool across = std::any_of(c.outlines.begin(), c.outlines.end(), [&](const auto& outline) {
            return crossesOutline(a.eye, a.lookedAt, outline);
        });
        if (c.wall && across) {
            walls.push_back(c.object);
        }
    }
    return walls;
}

TEST_F(AgentsDemoTest, TheAgentsStandOnTheMeshAndThePatrolIsSetUp) {
    seconds(1.0);
    EXPECT_EQ(engine.log().count(LogLevel::Error), 0u);
    const Ref<NPCRegistry> registry = engine.world().findObjectOfType<NPCRegistry>();
    ASSERT_TRUE(registry);
    EXPECT_EQ(registry->Npcs.count(), 4);
    for (const Ref<NpcAgent>& npc : registry->Npcs) {
        const Ref<NavMeshAgent> nav = npc->navigationAgent();
        ASSERT_TRUE(nav) << npc->gameObject().name();
        EXPECT_TRUE(nav->isOnNavMesh()) << npc->gameObject().name();
    }
    const Ref<AI> patrol = agent("Patrol Soldier");
    ASSERT_TRUE(patrol);
    ASSERT_TRUE(patrol->waypointGroup);
    EXPECT_EQ(patrol->waypointGroup->wayPoints.count(), 4);
    EXPECT_TRUE(patrol->walkOnPatrol);
    EXPECT_FALSE(patrol->standWatch);
}

TEST_F(AgentsDemoTest, ThePatrolWalksItsRouteWaypointAfterWaypointOutOfThePlayersSight) {
    const Ref<AI> patrol = agent("Patrol Soldier");
    ASSERT_TRUE(patrol);
    const Ref<NavMeshAgent> nav = patrol->navigationAgent();
    const List<ObjectRef>& route = patrol->waypointGroup->wayPoints;
    // Each waypoint it heads for, in order, with how near it came to the one it left.
    std::vector<int> headedFor;
    std::vector<float> nearest;
    float nearestToCurrent = 1e9f;
    bool everSawThePlayer = false;
    float fastest = 0.f;
    for (int frame = 0; frame < 50 * 60; ++frame) {
        engine.step();
        const int current = patrol->curWayPoint ? patrol->waypointGroup->indexOf(patrol->curWayPoint) : -1;
        if (current >= 0 && (headedFor.empty() || headedFor.back() != current)) {
            if (!headedFor.empty()) {
                nearest.push_back(nearestToCurrent);
            }
            headedFor.push_back(current);
            nearestToCurrent = 1e9f;
        }
        if (current >= 0) {
            nearestToCurrent = std::min(
                nearestToCurrent,
                Vector3::distance(patrol->transform().position(), route[current]->transform().position()));
        }
        everSawThePlayer = everSawThePlayer || patrol->targetVisible;
        if (headedFor.size() >= 2) {  // from the second waypoint on it walks
            fastest = std::max(fastest, nav->velocity().magnitude());
        }
    }
    // The route is walked to its end and back: 1, 2, 3, 4, 3, 2, 1 ...
    const std::vector<int> expected = {0, 1, 2, 3, 2, 1, 0};
    ASSERT_GE(headedFor.size(), expected.size());
    EXPECT_EQ(std::vector<int>(headedFor.begin(), headedFor.begin() + expected.size()), expected);
    for (const float d : nearest) {
        EXPECT_LT(d, patrol->pickNextDestDist) << "it turns for the next waypoint only once it got there";
    }
    EXPECT_NEAR(fastest, patrol->walkSpeed, 0.05f) << "it walks its route";
    EXPECT_FALSE(everSawThePlayer) << "the north wall keeps the player from it";
    EXPECT_EQ(patrol->target ? patrol->target->name() : "", "Player");
    EXPECT_EQ(engine.log().count(LogLevel::Error), 0u);
}

TEST_F(AgentsDemoTest, AtAMomentTheSketchTellsWhoSeesThePlayerAndWhatKeepsTheOthersFromHim) {
    seconds(3.0);
    const AgentSketch sketch = sketchAgents(engine);
    ASSERT_EQ(sketch.agents.size(), 4u);
    struct Expected {
        const char* name;
        SightState sight;
        bool behind;
        std::vector<std::string> walls;
    };
    // The registry gave each enemy the player; their own watch and patrol passes tested him.
    for (const Expected& e : {Expected{"Soldier In View", SightState::Seen, false, {}},
                              Expected{"Soldier Behind Wall", SightState::Blocked, false, {"North Wall"}},
                              Expected{"Zombie", SightState::Blocked, true, {}},
                              Expected{"Patrol Soldier", SightState::Blocked, true, {"North Wall"}}}) {
        SCOPED_TRACE(e.name);
        const SketchAgent* a = inSketch(sketch, e.name);
        ASSERT_NE(a, nullptr);
        EXPECT_EQ(a->target, "Player");
        EXPECT_EQ(a->sight, e.sight);
        EXPECT_EQ(a->playerIsBehind, e.behind);
        EXPECT_EQ(wallsAcross(sketch, *a), e.walls);
        const Ref<AI> ai = agent(e.name);
        EXPECT_EQ(a->lookedAt, ai->targetPos) << "the pass's own line";
        // Only what it saw alerted it.
        EXPECT_EQ(ai->timeout > engine.clock().time(), e.sight == SightState::Seen);
    }

    // The soldier in view has turned on the player and fires at him; the others hold their ground.
    const SketchAgent* shooter = inSketch(sketch, "Soldier In View");
    const Vector3 toPlayer = sketch.player->position - shooter->position;
    EXPECT_GT(Vector3::dot(shooter->forward, Vector3{toPlayer.x, 0.f, toPlayer.z}.normalized()),
              std::cos(3.f * 3.14159265f / 180.f));
    seconds(3.0);
    const Ref<PlayerHealth> health = engine.world().findObjectOfType<PlayerHealth>();
    ASSERT_TRUE(health);
    EXPECT_LT(health->hitPoints, 10000.f) << "hit by the soldier in view";
    EXPECT_FALSE(health->dead());
    for (const char* name : {"Soldier Behind Wall", "Zombie"}) {
        const Vector3 moved = agent(name)->transform().position() - agent(name)->startPosition;
        EXPECT_LT(std::hypot(moved.x, moved.z), 0.01f) << name;
    }
}

TEST_F(AgentsDemoTest, TheSketchHoldsTheLevelTheSensesAndTheWays) {
    seconds(8.0);
    const AgentSketch sketch = sketchAgents(engine);
    std::map<std::string, const SketchCollider*> colliders;
    for (const SketchCollider& c : sketch.colliders) {
        colliders[c.object] = &c;
    }
    ASSERT_EQ(colliders.size(), 5u) << "the floor, two walls, the crate and the barrels; no body of an agent "
                                       "or the player";
    EXPECT_FALSE(colliders["Floor"]->wall);
    EXPECT_NEAR(colliders["Floor"]->top, 0.f, 1e-4f);
    for (const char* wall : {"North Wall", "West Wall", "Crate", "Barrels"}) {
        EXPECT_TRUE(colliders[wall]->wall) << wall;
    }
    // The wall seen from above: 8 by 0.4 m around (1, 9).
    ASSERT_EQ(colliders["North Wall"]->outlines.size(), 1u);
    const std::vector<Vector3>& outline = colliders["North Wall"]->outlines.front();
    ASSERT_EQ(outline.size(), 4u);
    for (const Vector3& corner : outline) {
        EXPECT_NEAR(std::abs(corner.x - 1.f), 4.f, 1e-4f);
        EXPECT_NEAR(std::abs(corner.z - 9.f), 0.2f, 1e-4f);
    }
    // The turned crate's footprint is its square, turned by 30 degrees: corners 0.6 * sqrt(2) m out.
    for (const Vector3& corner : colliders["Crate"]->outlines.front()) {
        EXPECT_NEAR(std::hypot(corner.x - 6.f, corner.z - 3.f), 0.6f * std::sqrt(2.f), 1e-4f);
    }

    // The mesh lies on the floor and keeps off the wall.
    ASSERT_FALSE(sketch.navPolygons.empty());
    for (const std::vector<Vector3>& polygon : sketch.navPolygons) {
        for (const Vector3& p : polygon) {
            EXPECT_LE(std::abs(p.x), 18.01f);
            EXPECT_FALSE(std::abs(p.x - 1.f) < 3.9f && std::abs(p.z - 9.f) < 0.15f) << "a corner in the wall";
        }
    }

    const SketchAgent* zombie = inSketch(sketch, "Zombie");
    ASSERT_NE(zombie, nullptr);
    EXPECT_NEAR(zombie->forward.x, 1.f, 1e-3f) << "turned to +x";
    EXPECT_NEAR(zombie->eye.y - zombie->position.y, 1.6f, 1e-4f);
    EXPECT_NEAR(zombie->blindZoneHalfAngle, 63.26f, 0.01f) << "the dot product of -0.45";
    EXPECT_FLOAT_EQ(zombie->listenRange, 20.f);
    EXPECT_FLOAT_EQ(zombie->attackRange, 40.f);
    EXPECT_FLOAT_EQ(zombie->shootRange, 1.5f);

    // The patrol soldier, heading for waypoint 3 along the route's north side, goes round the barrels.
    const SketchAgent* patrol = inSketch(sketch, "Patrol Soldier");
    ASSERT_NE(patrol, nullptr);
    ASSERT_EQ(patrol->route.size(), 4u);
    EXPECT_FLOAT_EQ(patrol->route[1].z, 18.f);
    ASSERT_EQ(patrol->currentWaypoint, 2);
    ASSERT_GE(patrol->pathCorners.size(), 3u);
    EXPECT_LT(Vector3::distance(patrol->pathCorners.front(), patrol->position), 0.1f);
    EXPECT_LT(Vector3::distance(patrol->pathCorners.back(), patrol->route[2]), 0.3f);
    const auto byTheBarrels = [](const Vector3& c) {
        return std::abs(c.x - 1.5f) < 1.6f && std::abs(c.z - 18.f) < 1.6f;
    };
    EXPECT_TRUE(std::any_of(patrol->pathCorners.begin() + 1, patrol->pathCorners.end() - 1, byTheBarrels));
    for (const char* guard : {"Soldier In View", "Soldier Behind Wall", "Zombie"}) {
        // Stopped where it stands: at most a path of one corner, its own place.
        const SketchAgent* a = inSketch(sketch, guard);
        EXPECT_LE(a->pathCorners.size(), 1u) << guard;
        for (const Vector3& corner : a->pathCorners) {
            EXPECT_LT(Vector3::distance(corner, a->position), 0.05f) << guard;
        }
        EXPECT_TRUE(inSketch(sketch, guard)->route.empty()) << guard;
    }

    ASSERT_TRUE(sketch.player);
    EXPECT_NEAR(sketch.player->forward.z, 1.f, 1e-4f);
    EXPECT_TRUE(sketch.player->hasLeanPoint);
    EXPECT_FLOAT_EQ(sketch.player->leanAmount, 0.f);
    EXPECT_LE(sketch.boundsMin.x, -18.f);
    EXPECT_GE(sketch.boundsMax.z, 20.f);

    // What a view drawn every frame asks for: the agents without the level or the paths.
    const AgentSketch bare = sketchAgents(engine, {.level = false, .paths = false});
    EXPECT_TRUE(bare.colliders.empty());
    EXPECT_TRUE(bare.navPolygons.empty());
    EXPECT_EQ(bare.agents.size(), 4u);
    ASSERT_NE(inSketch(bare, "Patrol Soldier"), nullptr);
    EXPECT_TRUE(inSketch(bare, "Patrol Soldier")->pathCorners.empty());
}

}  // namespace
}  // namespace salvo::testing
