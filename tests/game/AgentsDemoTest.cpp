// The "AgentsDemo" scene and the agents' sketch of it: the scene loads from the build list, its agents
// stand on the navigation mesh, the patrol soldier is set up for its route, and after a few seconds one
// perception pass each (as the watch routine makes them) finds who sees the player, which the sketch
// carries with the walls, the mesh, the senses and the ways.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <string>

#include "engine/content/SceneManager.h"
#include "engine/navigation/NavMeshAgent.h"
#include "engine/navigation/NavigationSystem.h"
#include "engine/runtime/Engine.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/World.h"
#include "game/GameSetup.h"
#include "game/ai/AI.h"
#include "game/ai/AgentSketch.h"
#include "kits/npc/NPCRegistry.h"
#include "kits/npc/WaypointGroup.h"
#include "tests/game/GameTestSupport.h"

namespace salvo::testing {
namespace {

class AgentsDemoTest : public ::testing::Test {
  protected:
    AgentsDemoTest() : engine(quietSettings()) { setUpEngine(engine); }
    void SetUp() override {
        ASSERT_TRUE(engine.scenes().loadSceneNow("AgentsDemo"));
        seconds(3.0);
    }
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

TEST_F(AgentsDemoTest, TheAgentsStandOnTheMeshAndThePatrolIsSetUp) {
    EXPECT_EQ(engine.log().count(LogLevel::Error), 0u);
    const Ref<NPCRegistry> registry = engine.world().findObjectOfType<NPCRegistry>();
    ASSERT_TRUE(registry);
    EXPECT_EQ(registry->Npcs.count(), 5);
    for (const Ref<NpcAgent>& npc : registry->Npcs) {
        const Ref<NavMeshAgent> nav = npc->navigationAgent();
        ASSERT_TRUE(nav) << npc->gameObject().name();
        EXPECT_TRUE(nav->isOnNavMesh()) << npc->gameObject().name();
    }
    const Ref<AI> patrol = agent("Patrol Soldier");
    ASSERT_TRUE(patrol);
    ASSERT_TRUE(patrol->waypointGroup);
    EXPECT_EQ(patrol->waypointGroup->wayPoints.count(), 4);
    EXPECT_EQ(patrol->firstWaypoint, 1);
    EXPECT_TRUE(patrol->walkOnPatrol);
    EXPECT_FALSE(patrol->standWatch);
}

TEST_F(AgentsDemoTest, OnePassEachFindsWhoSeesThePlayerAndTheSketchCarriesIt) {
    for (const char* name :
         {"Soldier In View", "Soldier Behind Wall", "Zombie", "Patrol Soldier", "Companion"}) {
        const Ref<AI> ai = agent(name);
        ASSERT_TRUE(ai) << name;
        ai->registry->FindClosestTarget(ai->object(), *ai, ai->transform().position(), ai->attackRangeAmt,
                                        ai->factionNum);
        ai->CanSeeTarget();
    }
    const AgentSketch sketch = sketchAgents(engine);
    ASSERT_EQ(sketch.agents.size(), 5u);
    // The patrol soldier's nearest enemy is the companion, behind the west wall from it; the companion's
    // the zombie, in the open.
    struct Expected {
        const char* name;
        const char* target;
        SightState sight;
        bool behind;
    };
    for (const Expected& e : {Expected{"Soldier In View", "Player", SightState::Seen, false},
                              Expected{"Soldier Behind Wall", "Player", SightState::Blocked, false},
                              Expected{"Zombie", "Player", SightState::Blocked, true},
                              Expected{"Patrol Soldier", "Companion", SightState::Blocked, false},
                              Expected{"Companion", "Zombie", SightState::Seen, false}}) {
        SCOPED_TRACE(e.name);
        const SketchAgent* a = inSketch(sketch, e.name);
        ASSERT_NE(a, nullptr);
        EXPECT_EQ(a->target, e.target);
        EXPECT_EQ(a->sight, e.sight);
        EXPECT_EQ(a->playerIsBehind, e.behind);
        const Ref<AI> ai = agent(e.name);
        EXPECT_EQ(a->lookedAt, ai->targetPos) << "the pass's own line";
    }
    // The soldier behind the wall is the case the reported order of the hits gets wrong: the player's body
    // comes before the wall in it.
    const Ref<AI> behindWall = agent("Soldier Behind Wall");
    ASSERT_GE(behindWall->hits.count(), 2);
    EXPECT_EQ(behindWall->hits.front().object->name(), "Player");
}

TEST_F(AgentsDemoTest, TheSketchHoldsTheLevelTheSensesAndTheWays) {
    const AgentSketch sketch = sketchAgents(engine);
    std::map<std::string, const SketchCollider*> colliders;
    for (const SketchCollider& c : sketch.colliders) {
        colliders[c.object] = &c;
    }
    ASSERT_EQ(colliders.size(), 4u)
        << "the floor, two walls and the crate; no body of an agent or the player";
    EXPECT_FALSE(colliders["Floor"]->wall);
    EXPECT_NEAR(colliders["Floor"]->top, 0.f, 1e-4f);
    for (const char* wall : {"North Wall", "West Wall", "Crate"}) {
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
    EXPECT_FLOAT_EQ(zombie->listenRange, 30.f);
    EXPECT_FLOAT_EQ(zombie->attackRange, 40.f);

    const SketchAgent* patrol = inSketch(sketch, "Patrol Soldier");
    ASSERT_NE(patrol, nullptr);
    ASSERT_EQ(patrol->route.size(), 4u);
    EXPECT_FLOAT_EQ(patrol->route[1].z, 14.f);
    EXPECT_TRUE(patrol->pathCorners.empty()) << "nothing walks the route yet";

    ASSERT_TRUE(sketch.player);
    EXPECT_NEAR(sketch.player->forward.z, 1.f, 1e-4f);
    EXPECT_TRUE(sketch.player->hasLeanPoint);
    EXPECT_FLOAT_EQ(sketch.player->leanAmount, 0.f);
    EXPECT_LE(sketch.boundsMin.x, -18.f);
    EXPECT_GE(sketch.boundsMax.z, 20.f);
}

TEST_F(AgentsDemoTest, AWalkingAgentsPathGoesAroundTheWall) {
    // Sent behind the north wall, the companion's path turns at the wall's end.
    const Ref<AI> companion = agent("Companion");
    ASSERT_TRUE(companion);
    const Ref<NavMeshAgent> nav = companion->navigationAgent();
    ASSERT_TRUE(nav->setDestination({1.f, 0.f, 12.f}));
    engine.step();
    const AgentSketch sketch = sketchAgents(engine);
    const SketchAgent* walking = inSketch(sketch, "Companion");
    ASSERT_NE(walking, nullptr);
    ASSERT_GE(walking->pathCorners.size(), 3u);
    EXPECT_NEAR(walking->pathCorners.back().z, 12.f, 0.3f);
    const auto nearAnEnd = [](const Vector3& c) { return std::abs(std::abs(c.x - 1.f) - 4.f) < 1.f; };
    EXPECT_TRUE(std::any_of(walking->pathCorners.begin() + 1, walking->pathCorners.end() - 1, nearAnEnd));

    // What a view drawn every frame asks for: the agents without the level or the paths.
    const AgentSketch bare = sketchAgents(engine, {.level = false, .paths = false});
    EXPECT_TRUE(bare.colliders.empty());
    EXPECT_TRUE(bare.navPolygons.empty());
    ASSERT_NE(inSketch(bare, "Companion"), nullptr);
    EXPECT_TRUE(inSketch(bare, "Companion")->pathCorners.empty());
    EXPECT_EQ(bare.agents.size(), 5u);
}

}  // namespace
}  // namespace salvo::testing
