// How agents come into play and what they do while not engaged, on a real navigation mesh stepped at
// 1/60 s: spawning anew on a re-enable, the first waypoint, the hunters' special targets, the route walked
// back and forth, following the player, the ordered moves, holding still after a shot, the missing mesh,
// and one fight between two factions.

#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/content/SceneLoader.h"
#include "engine/content/SceneManager.h"
#include "engine/core/Log.h"
#include "engine/store/PreferenceStore.h"
#include "kits/npc/NPCAttack.h"
#include "kits/npc/NPCSpawner.h"
#include "kits/npc/WaypointGroup.h"
#include "tests/game/AgentTestSupport.h"

namespace salvo::testing {
namespace {

// Runs agents in a stepped world and judges them by where they go, what they head for and which
// fields change on the way. The usual course of a test is to build the routes, create agents with
// a callback that sets their fields, call start(), let time pass, and then compare positions,
// destinations and speeds. The fixture adds helpers for routes, distances and spawner scenes.
// Tests that loop over cases destroy their agent, step a frame and clear the agents list before
// the next case. The table of special targets instead builds a separate engine for each row.
class AIWatchPatrolTest : public AgentTest {
  protected:
    // A route through the points, in order; an empty optional leaves an empty entry.
    Ref<WaypointGroup> route(const std::vector<std::optional<Vector3>>& points) {
        ObjectRef group = world.createObject("Route");
        Ref<WaypointGroup> waypoints = group->addComponent<WaypointGroup>();
        for (const std::optional<Vector3>& p : points) {
            if (!p) {
                // The empty entry keeps its place in the list, so the points after it keep their
                // indexes.
                waypoints->wayPoints.push_back(ObjectRef());
                continue;
            }
            ObjectRef w = world.createObject("Waypoint", group);
            w->transform().setPosition(*p);
            waypoints->wayPoints.push_back(w);
        }
        return waypoints;
    }
    float distance(const AI& ai, Vector3 to) const {
        return Vector3::distance(ai.transform().position(), to);
    }
    Vector3 playerAt() const { return rig.player->transform().position(); }
    // A friendly agent (faction 1), which never takes the player for a target.
    static void friendly(AI& ai) { ai.factionNum = 1; }
    // Loads the scene text into the world, starts it and waits up to a second for the scene's spawner to
    // bring its first agent; null when none came.
    AI* firstSpawnedFrom(const std::string& sceneText) {
        // The process id in the name keeps test processes running at the same time from writing
        // over each other's file.
        const std::filesystem::path file =
            std::filesystem::temp_directory_path() / ("salvo-spawner-" + std::to_string(getpid()) + ".json");
        // The stream is a temporary that closes at the end of this statement, so the whole text is
        // on disk before the loader opens the file.
        std::ofstream(file) << sceneText;
        SceneLoadResult loaded = SceneManager::of(engine).loader().loadFile(file);
        std::filesystem::remove(file);
        EXPECT_TRUE(loaded.prototype) << (loaded.errors.empty() ? "" : loaded.errors.front().message);
        if (!loaded.prototype) {
            return nullptr;
        }
        world.instantiate(*loaded.prototype);
        start();
        spawner = world.findObjectOfType<NPCSpawner>();
        // The wait is 60 frames, or one second, which covers the 0.5 s startDelay of the scenes
        // used below. It ends on the frame the first agent appears, so a caller can take now() as
        // the spawn time.
        for (int frame = 0; frame < 60 && spawner && spawner->NPCs.empty(); ++frame) {
            frames(1);
        }
        // The result is also null when the list holds more than one agent or when its entry is not
        // an AI, so callers must check it before use.
        return spawner && spawner->NPCs.count() == 1 ? dynamic_cast<AI*>(spawner->NPCs[0].get()) : nullptr;
    }
    // Set by firstSpawnedFrom, so that a test can go on watching the spawner's list and count
    // after it has the agent.
    Ref<NPCSpawner> spawner;
};

TEST_F(AIWatchPatrolTest, AReEnabledAgentSpawnsAnewUnlessASpawnerOwnsIt) {
    AI& own = agentAt("Own", {3.f, 0.f, 0.f}, friendly);
    AI& owned = agentAt("Owned", {-3.f, 0.f, 0.f}, friendly);
    start();
    owned.startSpawnNPC();
    seconds(1.0);
    // A time above zero proves that the first spawn took place. Without it the comparisons after
    // the re-enable would say nothing.
    ASSERT_GT(own.spawnTime, 0.0);
    const double firstOwned = owned.spawnTime;
    // From here on the agent counts as one that a spawner owns, so its re-enable must leave
    // spawnTime as it was.
    owned.spawned = true;
    for (AI* ai : {&own, &owned}) {
        ai->gameObject().setActive(false);
        // Both agents move 4 m along z while inactive, which takes the first from (3, 0, 0) to the
        // (3, 0, 4) expected as its new guard spot.
        ai->transform().setPosition(ai->transform().position() + Vector3{0.f, 0.f, 4.f});
        ai->gameObject().setActive(true);
    }
    const double reEnabled = now();
    seconds(0.5);
    // The spawning routine sets the time 0.1 s after the enabling. Time advances in whole frames,
    // so one step of slack is allowed.
    EXPECT_NEAR(own.spawnTime, reEnabled + 0.1, Step + 1e-6);
    EXPECT_LT(Vector3::distance(own.startPosition, {3.f, 0.f, 4.f}), 0.2f) << "its new guard spot";
    EXPECT_EQ(owned.spawnTime, firstOwned) << "its spawner starts it";
}

TEST_F(AIWatchPatrolTest, TheFirstWaypointIsHeadedForAndAnEmptyEntryMeansGuardingTheSpawnSpot) {
    const Ref<WaypointGroup> full = route({Vector3{5.f, 0.f, 5.f}, Vector3{-5.f, 0.f, 5.f}});
    // Only the first entry is empty. The valid second one must not be taken in its place.
    const Ref<WaypointGroup> holed = route({std::nullopt, Vector3{-5.f, 0.f, 5.f}});
    AI& patroller = agentAt("Patroller", {0.f, 0.f, 0.f}, [&](AI& a) {
        friendly(a);
        a.waypointGroup = full;
    });
    AI& guard = agentAt("Guard", {0.f, 0.f, 10.f}, [&](AI& a) {
        friendly(a);
        a.waypointGroup = holed;
    });
    start();
    seconds(0.5);
    EXPECT_EQ(patroller.curWayPoint, full->wayPoints[0]);
    // The guard spot becomes the waypoint itself, hence the tight tolerance, although the agent is
    // still on its way there.
    EXPECT_TRUE(Vector3::approxEqual(patroller.startPosition, {5.f, 0.f, 5.f}, 1e-4f));
    EXPECT_GT(patroller.agent->velocity().magnitude(), 0.5f);
    EXPECT_FALSE(guard.curWayPoint);
    seconds(3.0);
    EXPECT_LT(distance(guard, {0.f, 0.f, 10.f}), 0.2f) << "it guards where it spawned";
    EXPECT_EQ(errors(), 0u);
}

TEST_F(AIWatchPatrolTest, HuntingZombiesChaseTheirLevelsSpecialTargets) {
    struct Case {
        int levels;
        const char* agentName;
        const char* chased;  // empty: the player
        float shootRange;
    };
    // The choice depends on both the level and the name: ZombieNPC4(Clone) goes for nurse1 on
    // levels 3 and 2 but for the player on level 0. Rows that chase the player keep the 1.5 range
    // set below, while a special target brings the range of its own row.
    for (const Case& c :
         {Case{3, "ZombieNPC4(Clone)", "nurse1", 1.5f}, Case{2, "ZombieNPC2(Clone)", "nurse2", 1.2f},
          Case{2, "ZombieNPC4(Clone)", "nurse1", 1.1f}, Case{8, "ZombieNPC1(Clone)", "nurse", 1.1f},
          Case{9, "ZombieNPC3(Clone)", "nurse", 1.2f}, Case{0, "ZombieNPC4(Clone)", "", 1.5f},
          Case{9, "ZombieNPC2(Clone)", "", 1.5f}, Case{3, "ZombieNPC5(Clone)", "", 1.5f}}) {
        SCOPED_TRACE(std::to_string(c.levels) + " " + c.agentName);
        // A new engine for each row keeps the stored level, the objects and the log of one row out
        // of the next.
        Engine local(settings());
        setUpEngine(local);
        local.store().setInt("levels", c.levels);
        World& w = local.world();
        ObjectRef floor = w.createObject("Floor");
        // The floor is 1 m thick and centred at -0.5, so its top lies at height 0, where the
        // agents stand.
        floor->transform().setPosition({0.f, -0.5f, 0.f});
        Ref<NavigationGeometry> geometry = floor->addComponent<NavigationGeometry>();
        geometry->size = {40.f, 1.f, 40.f};
        w.createObject(NPCRegistry::ObjectName)->addComponent<NPCRegistry>();
        PlayerRig player = PlayerRig::build(w, {0.f, 0.f, -10.f});
        ObjectRef cameraObject = player.camera;
        cameraObject->addComponent<CameraControl>()->playerObj = player.player;
        // All three candidates exist in every row, so a wrong choice shows up as the wrong object
        // and not as a missing one.
        for (const char* name : {"nurse", "nurse1", "nurse2"}) {
            w.createObject(name)->transform().setPosition({8.f, 0.f, 8.f});
        }
        ObjectRef zombie = w.createObject(c.agentName);
        // The object stays inactive while it gets its components and fields, because enabling is
        // what starts the agent and it must find them complete.
        zombie->setActive(false);
        zombie->addComponent<NavMeshAgent>();
        AI& ai = *zombie->addComponent<AI>();
        ai.huntPlayer = true;
        ai.shootRange = 1.5f;
        // The mesh has to be built after the floor exists and before the zombie is enabled, so
        // that its navigation agent has something to stand on.
        local.system<NavigationSystem>()->rebuild();
        player.activate();
        zombie->setActive(true);
        for (int i = 0; i < 30; ++i) {
            local.step();
        }
        const ObjectRef expected = *c.chased != '\0' ? w.find(c.chased) : player.player;
        EXPECT_EQ(ai.playerTransform, expected);
        EXPECT_EQ(ai.target, expected);
        EXPECT_EQ(ai.shootRange, c.shootRange);
        EXPECT_EQ(ai.factionNum, 2);
        EXPECT_EQ(local.log().count(LogLevel::Error), 0u);
    }
}

TEST_F(AIWatchPatrolTest, AHunterHeadsForThePlayerFirstAndForItsSpecialTargetFromTheAttacksNextStep) {
    engine.store().setInt("levels", 3);
    ObjectRef nurse = world.createObject("nurse1");
    nurse->transform().setPosition({10.f, 0.f, 10.f});
    AI& zombie = agentAt("ZombieNPC4(Clone)", {0.f, 0.f, 5.f}, [](AI& a) { a.huntPlayer = true; });
    start();
    seconds(0.2);
    // After 0.2 s the destination is still the player, and by 1.4 s it has moved on to the nurse.
    // The two lie more than 20 m apart, so the 0.5 m limits cannot confuse them.
    EXPECT_LT(Vector3::distance(zombie.agent->destination(), playerAt()), 0.5f);
    seconds(1.2);
    EXPECT_LT(Vector3::distance(zombie.agent->destination(), nurse->transform().position()), 0.5f);
}

TEST_F(AIWatchPatrolTest, AMissingSpecialTargetIsOneErrorLineAndTheZombieChasesThePlayer) {
    engine.store().setInt("levels", 3);
    AI& zombie = agentAt("ZombieNPC3(Clone)", {0.f, 0.f, 5.f}, [](AI& a) { a.huntPlayer = true; });
    start();
    seconds(2.0);
    // The next line reads the last log entry, so the test must stop here if nothing was logged.
    ASSERT_EQ(errors(), 1u);
    EXPECT_NE(engine.log().lines().back().text.find("\"nurse1\""), std::string::npos);
    EXPECT_EQ(zombie.target, rig.player);
    EXPECT_LT(Vector3::distance(zombie.agent->destination(), playerAt()), 0.5f);
    EXPECT_FLOAT_EQ(zombie.shootRange, 15.f) << "the row's shootRange goes with its target";
}

TEST_F(AIWatchPatrolTest, ARouteIsWalkedBackAndForthAndWithPatrolOnceEndsGuardingItsLastWaypoint) {
    const Ref<WaypointGroup> line = route(
        {Vector3{-9.f, 0.f, 5.f}, Vector3{-3.f, 0.f, 5.f}, Vector3{3.f, 0.f, 5.f}, Vector3{9.f, 0.f, 5.f}});
    for (const bool once : {false, true}) {
        SCOPED_TRACE(once ? "patrolOnce" : "back and forth");
        AI& ai = agentAt("Patroller", {-9.f, 0.f, 8.f}, [&](AI& a) {
            friendly(a);
            a.waypointGroup = line;
            a.patrolOnce = once;
            // With walking on patrol switched off the agent runs at 5 m/s. The eight visits take
            // roughly 39 m, or about 8 s, well inside the 30 s limit.
            a.walkOnPatrol = false;
            a.runSpeed = 5.f;
        });
        start();
        std::vector<int> visited;
        for (int frame = 0; frame < 60 * 30 && visited.size() < 8; ++frame) {
            frames(1);
            const int n = line->indexOf(ai.curWayPoint);
            // A waypoint is noted when the agent starts heading for it, and once only while it
            // stays current. An index below zero means that the current waypoint is not on the
            // route.
            if (n >= 0 && (visited.empty() || n != visited.back())) {
                visited.push_back(n);
            }
        }
        if (once) {
            // With patrolOnce the list never grows to eight, so the loop runs its full 30 s. The
            // checks below therefore see the agent long after it has settled.
            EXPECT_EQ(visited, (std::vector<int>{0, 1, 2, 3}));
            EXPECT_TRUE(Vector3::approxEqual(ai.startPosition, {9.f, 0.f, 5.f}, 1e-4f));
            EXPECT_LT(distance(ai, {9.f, 0.f, 5.f}), 2.5f);
            EXPECT_LT(ai.agent->velocity().magnitude(), 0.1f) << "it guards the last waypoint";
        } else {
            // Each end of the route appears once per turn: after 3 comes 2, and after 0 comes 1,
            // so the agent does not head for an end point twice in a row.
            EXPECT_EQ(visited, (std::vector<int>{0, 1, 2, 3, 2, 1, 0, 1}));
        }
        world.destroy(ai.object());
        frames(1);
        // The list still holds the destroyed agent, so it is emptied before the next pass adds its
        // own.
        agents.clear();
    }
}

TEST_F(AIWatchPatrolTest, AOneWaypointGroupIsGoneToAndGuarded) {
    const Ref<WaypointGroup> single = route({Vector3{6.f, 0.f, 6.f}});
    AI& ai = agentAt("Patroller", {-6.f, 0.f, 6.f}, [&](AI& a) {
        friendly(a);
        a.waypointGroup = single;
    });
    start();
    seconds(12.0);
    // An agent stops within 2.5 m of its goal and not on it, so positions are held against that
    // reach, while the stored guard spot is compared exactly.
    EXPECT_LT(distance(ai, {6.f, 0.f, 6.f}), 2.5f);
    EXPECT_TRUE(Vector3::approxEqual(ai.startPosition, {6.f, 0.f, 6.f}, 1e-4f));
    EXPECT_LT(ai.agent->velocity().magnitude(), 0.1f);
    EXPECT_EQ(errors(), 0u);
}

TEST_F(AIWatchPatrolTest, AFollowerStopsWithinReachRunsBeyondTwiceItAndWalksOnlyTwoSecondsAfterRunning) {
    AI& ai = agentAt("Follower", {0.f, 0.f, 6.f}, [](AI& a) {
        friendly(a);
        a.followPlayer = true;
    });
    start();
    seconds(0.5);
    EXPECT_FLOAT_EQ(ai.speedAmt, ai.runSpeed) << "16 m away";
    seconds(5.0);
    // The reach is 2.5 m, with 0.3 m of slack for where the agent comes to a stop.
    EXPECT_LE(distance(ai, playerAt()), 2.5f + 0.3f);
    EXPECT_TRUE(ai.agent->isStopped());
    EXPECT_FLOAT_EQ(ai.speedAmt, 0.f);

    // 4 m away: it walks, once 2 s have passed since it last chose to run.
    const Vector3 agentNow = ai.transform().position();
    // At 6 m the player is beyond twice the reach, which is 5 m, so the agent must choose to run
    // and renew lastRunTime.
    rig.player->transform().setPosition(agentNow + Vector3{0.f, 0.f, -6.f});
    seconds(0.4);
    const double ran = ai.lastRunTime;
    EXPECT_FLOAT_EQ(ai.speedAmt, ai.runSpeed);
    rig.player->transform().setPosition(ai.transform().position() + Vector3{0.f, 0.f, -4.f});
    // The negative value stands for not having walked yet. If the agent never walks, the
    // difference below is negative and the test fails.
    double walked = -1.0;
    for (int frame = 0; frame < 60 * 4 && walked < 0.0; ++frame) {
        frames(1);
        // The player is kept 4 m ahead on each frame, between the reach of 2.5 m and its double of
        // 5 m. The agent can neither arrive nor be made to run again, which leaves the time since
        // its last run to decide when it walks.
        rig.player->transform().setPosition(ai.transform().position() + Vector3{0.f, 0.f, -4.f});
        if (ai.speedAmt == ai.walkSpeed) {
            walked = now();
        }
    }
    EXPECT_GT(walked - ran, 2.0);
    // Beyond the 2 s the agent is given 0.3 s and two frames to notice that it may walk.
    EXPECT_LE(walked - ran, 2.0 + 0.3 + 2 * Step);
}

TEST_F(AIWatchPatrolTest, OrderedMovesFollowTheWatchAndPatrolSteps) {
    enum class Ends { GuardsTheSpot, FollowsThePlayer, Patrols, HeadsForItsWaypoint };
    struct Case {
        const char* name;
        bool patrolling;
        bool following;
        bool run;
        Ends ends;
    };
    const Vector3 spot{10.f, 0.f, 10.f};
    // A walked order gives way to following or patrolling where the agent has such a duty. A run
    // order is carried out to the spot, except for an agent that both patrols and follows, which
    // ends up at its waypoint.
    for (const Case& c : {
             Case{"watching, run", false, false, true, Ends::GuardsTheSpot},
             Case{"watching, walk", false, false, false, Ends::GuardsTheSpot},
             Case{"watching and following, run", false, true, true, Ends::GuardsTheSpot},
             Case{"watching and following, walk", false, true, false, Ends::FollowsThePlayer},
             Case{"patrolling, run", true, false, true, Ends::GuardsTheSpot},
             Case{"patrolling, walk", true, false, false, Ends::Patrols},
             Case{"patrolling and following, run", true, true, true, Ends::HeadsForItsWaypoint},
             Case{"patrolling and following, walk", true, true, false, Ends::FollowsThePlayer},
         }) {
        SCOPED_TRACE(c.name);
        const Ref<WaypointGroup> line = route({Vector3{-12.f, 0.f, 0.f}, Vector3{-12.f, 0.f, 8.f}});
        AI& ai = agentAt("Agent", {-12.f, 0.f, 4.f}, [&](AI& a) {
            friendly(a);
            a.followPlayer = c.following;
            a.waypointGroup = c.patrolling ? line : Ref<WaypointGroup>();
            a.walkSpeed = 3.f;
            a.runSpeed = 5.f;
        });
        start();
        // The second beforehand lets the agent take up its duty, so the order interrupts something
        // already under way.
        seconds(1.0);
        ai.GoToPosition(spot, c.run);
        bool passedWaypoint = false;
        // Taken after the order but before the next frame, this is the waypoint current at that
        // moment. A later change of curWayPoint means that the patrol went on.
        const ObjectRef headingFor = ai.curWayPoint;
        // The spot is about 23 m away, which takes some 8 s at the walking speed of 3 and 5 s at
        // the running speed of 5. Twelve seconds leave time to arrive and settle.
        for (int frame = 0; frame < 60 * 12; ++frame) {
            frames(1);
            passedWaypoint = passedWaypoint || (c.patrolling && ai.curWayPoint != headingFor);
        }
        switch (c.ends) {
            case Ends::GuardsTheSpot:
                EXPECT_LT(distance(ai, spot), 2.5f + 0.3f);
                EXPECT_LT(ai.agent->velocity().magnitude(), 0.1f);
                break;
            case Ends::FollowsThePlayer:
                EXPECT_LT(distance(ai, playerAt()), 2.5f + 0.3f);
                break;
            case Ends::Patrols:
                EXPECT_TRUE(passedWaypoint);
                // The route runs along x = -12 and the spot lies at x = 10, so a patrolling agent
                // stays some 22 m from it.
                EXPECT_GT(distance(ai, spot), 10.f);
                EXPECT_TRUE(Vector3::approxEqual(ai.startPosition, spot, 1e-4f))
                    << "its guard spot for later";
                break;
            case Ends::HeadsForItsWaypoint:
                EXPECT_LT(distance(ai, headingFor->transform().position()), 2.5f + 0.3f);
                // Both waypoints are more than 15 m from the player, so this rules out that the
                // agent went to follow instead.
                EXPECT_GT(distance(ai, playerAt()), 5.f);
                break;
        }
        world.destroy(ai.object());
        world.destroy(line->object());
        frames(1);
        agents.clear();
    }
}

TEST_F(AIWatchPatrolTest, AWatchingAgentHoldsStillForTwoSecondsAfterAShot) {
    AI& ai = agentAt("Guard", {0.f, 0.f, 10.f}, friendly);
    start();
    seconds(1.0);
    ai.transform().setPosition({6.f, 0.f, 10.f});  // off its guard spot
    // The navigation agent is moved together with the transform, so that both agree on the new
    // position.
    ai.agent->warp({6.f, 0.f, 10.f});
    // The hold lasts until this time. The first check comes at 1.9 s, just before it runs out, and
    // the next 5 s give the agent time to walk most of the 6 m back.
    ai.attackTime = now() + 2.0;
    seconds(1.9);
    EXPECT_LT(distance(ai, {6.f, 0.f, 10.f}), 0.15f);
    seconds(5.0);
    EXPECT_LT(distance(ai, {0.f, 0.f, 10.f}), 2.5f + 0.3f) << "then it walks back";
}

TEST_F(AIWatchPatrolTest, WithoutANavigationMeshTheAgentLogsItsLineAndStaysIdle) {
    // The position is far from the floor on which the other tests place their agents, so there is
    // no mesh within reach.
    AI& ai = agentAt("Lost", {100.f, 0.f, 100.f}, [](AI& a) { a.footSteps = {AudioClipRef("NpcStep")}; });
    start();
    seconds(2.0);
    int lines = 0;
    for (const LogLine& line : engine.log().lines()) {
        // The adjacent literals join into one string, and the whole line must match, colour tags
        // included. It is not logged as an error, so errors() stays at zero below.
        lines += line.text ==
                         "<color=red>NPC can't find Navmesh:</color> Please bake Navmesh for this scene or "
                         "reposition "
                         "NPC closer to navmesh."
                     ? 1
                     : 0;
    }
    EXPECT_EQ(lines, 1);
    // The time is still zero after 2 s, so the spawning routine never got as far as bringing the
    // agent into play.
    EXPECT_EQ(ai.spawnTime, 0.0);
    EXPECT_FALSE(ai.target);
    EXPECT_EQ(errors(), 0u);
}

TEST_F(AIWatchPatrolTest, TwoFactionsFightUntilOneFalls) {
    const auto armed = [](int faction) {
        // The inner lambda holds its own copy of the faction, because armed has returned by the
        // time agentAt calls it.
        return [faction](AI& a) {
            a.factionNum = faction;
            a.eyeHeight = 1.6f;
            Ref<NPCAttack> gun = a.gameObject().addComponent<NPCAttack>();
            gun->damage = 10.f;
            gun->burstSize = 3;
            gun->spread = 1.f;
        };
    };
    AI& friendAgent = agentAt("Friend", {-4.f, 0.f, 12.f}, armed(1));
    AI& enemy = agentAt("Enemy", {4.f, 0.f, 12.f}, armed(2));
    // The two stand 8 m apart and are turned towards each other, so neither has to search for its
    // opponent first.
    friendAgent.transform().setRotation(Quaternion::euler({0.f, 90.f, 0.f}));
    enemy.transform().setRotation(Quaternion::euler({0.f, -90.f, 0.f}));
    start();
    const CharacterDamage& friendHealth = *friendAgent.gameObject().getComponent<CharacterDamage>();
    const CharacterDamage& enemyHealth = *enemy.gameObject().getComponent<CharacterDamage>();
    // The fight ends on the first death. The 40 s limit keeps a fight without one from running on,
    // and the assertion after the loop then fails.
    for (int frame = 0; frame < 60 * 40 && !friendHealth.dead() && !enemyHealth.dead(); ++frame) {
        frames(1);
    }
    ASSERT_TRUE(friendHealth.dead() || enemyHealth.dead());
    // Both must have fired, so the fight was not decided by one side alone.
    EXPECT_GT(friendAgent.attackComponent()->shotsFired, 0);
    EXPECT_GT(enemy.attackComponent()->shotsFired, 0);
    // Only the survivor is still listed, as an agent leaves the registry when it dies.
    EXPECT_EQ(registry->Npcs.count(), 1);
    EXPECT_EQ(rig.health->hitPoints, 100.f) << "the player was never their target";
    EXPECT_EQ(errors(), 0u);
}

// The kit's spawner with the real companion template: one copy, started once by the spawner, running to
// the rally point and guarding it, off the spawner's list once dead.
TEST_F(AIWatchPatrolTest, ASpawnersAgentRunsToItsRallyPointAndLeavesTheSpawnersListOnDeath) {
    AI* const spawned = firstSpawnedFrom(R"({"objects": [
        {"id": "spawner", "name": "Spawner", "components": [{"type": "NPCSpawner", "fields": {
            "npcPrefab": "template:Companion", "spawnPoints": ["point"], "moveTo": "rally", "maxActive": 1,
            "totalSpawns": 1, "startDelay": 0.5}}],
         "children": [{"id": "point", "name": "Point", "position": [10, 0, 10]}]},
        {"id": "rally", "name": "Rally", "position": [-8, 0, 10]}]})");
    ASSERT_NE(spawned, nullptr);
    const double spawnedAt = now();
    AI& ai = *spawned;
    EXPECT_EQ(ai.gameObject().name(), "Companion(Clone)");
    EXPECT_TRUE(ai.spawned);
    // The spawner's moveTo gives the agent its order, so the flag must be up as soon as it
    // appears.
    EXPECT_TRUE(ai.orderedMove);
    seconds(0.2);
    EXPECT_NEAR(ai.spawnTime, spawnedAt + 0.1, Step + 1e-6)
        << "its spawning routine ran once, from the spawner";
    EXPECT_FLOAT_EQ(ai.speedAmt, ai.runSpeed);
    // From the spawn point at x = 10 to the rally point at x = -8 is 18 m, which the running agent
    // covers within these 8 s.
    seconds(8.0);
    EXPECT_LT(distance(ai, {-8.f, 0.f, 10.f}), 2.5f + 0.3f);
    EXPECT_LT(ai.agent->velocity().magnitude(), 0.1f) << "it guards the rally point";

    ai.gameObject().getComponent<CharacterDamage>()->Damage(1000.f);
    // No frame passes between the fatal damage and these two checks, so the agent has to leave
    // both lists within the call itself.
    EXPECT_EQ(spawner->NPCs.count(), 0);
    EXPECT_FALSE(registry->listed(ai.refAs<NpcAgent>()));
    // The death leaves room under maxActive, so only the spent totalSpawns of 1 keeps a second
    // agent from appearing in this time.
    seconds(2.0);
    EXPECT_EQ(spawner->spawnedCount, 1) << "its one spawn is spent";
    EXPECT_EQ(errors(), 0u);
}

TEST_F(AIWatchPatrolTest, ASpawnersAgentGivenARouteRunsToItsFirstWaypointAndWalksOn) {
    AI* const spawned = firstSpawnedFrom(R"({"objects": [
        {"id": "route", "name": "Route", "components": [{"type": "WaypointGroup", "fields": {
            "wayPoints": ["w1", "w2", "w3"]}}],
         "children": [{"id": "w1", "name": "W1", "position": [6, 0, 10]},
                      {"id": "w2", "name": "W2", "position": [0, 0, 10]},
                      {"id": "w3", "name": "W3", "position": [-6, 0, 10]}]},
        {"id": "spawner", "name": "Spawner", "components": [{"type": "NPCSpawner", "fields": {
            "npcPrefab": "template:Companion", "spawnPoints": ["point"], "waypointGroup": "route",
            "maxActive": 1, "totalSpawns": 1, "startDelay": 0.5}}],
         "children": [{"id": "point", "name": "Point", "position": [10, 0, 10]}]}]})");
    ASSERT_NE(spawned, nullptr);
    AI& ai = *spawned;
    EXPECT_FALSE(ai.orderedMove) << "no ordered move holds it at its spawn point";
    // The agent sets out running and must switch to walking by itself, which the check after the
    // loop looks for.
    EXPECT_FALSE(ai.walkOnPatrol);
    const Ref<WaypointGroup> group = ai.waypointGroup;
    ASSERT_TRUE(group);
    std::vector<int> visited;
    // The loop ends when the third waypoint becomes current. The agent is then still on its way to
    // it, so speedAmt is read while it walks.
    for (int frame = 0; frame < 60 * 20 && visited.size() < 3; ++frame) {
        frames(1);
        const int n = group->indexOf(ai.curWayPoint);
        if (n >= 0 && (visited.empty() || n != visited.back())) {
            visited.push_back(n);
        }
    }
    EXPECT_EQ(visited, (std::vector<int>{0, 1, 2}));
    EXPECT_TRUE(ai.walkOnPatrol) << "it walks once its first waypoint is reached";
    EXPECT_FLOAT_EQ(ai.speedAmt, ai.walkSpeed);
    EXPECT_EQ(errors(), 0u);
}

TEST_F(AIWatchPatrolTest, AWatcherTurnedHunterSpawnsAgainWithOneModelYawRoutine) {
    AI& ai = agentAt("Watcher", {0.f, 0.f, 15.f}, [&](AI& a) {
        friendly(a);
        // The model is a child object, so it can be turned by its own yaw apart from the agent
        // that carries it.
        a.objectWithAnims = world.createObject("Model", a.object());
        a.movingYaw = 90.f;
        a.runSpeed = 2.f;
    });
    start();
    seconds(1.0);
    // The switch comes after the agent has spent a second as a watcher, so its yaw routine is
    // already running when it spawns again as a hunter.
    ai.huntPlayer = true;
    float fastest = 0.f;
    for (int frame = 0; frame < 120; ++frame) {
        const float before = ai.yawAmt;
        frames(1);
        // Keeps the largest turn made within a single frame. The 90 degrees take about 30 frames
        // at full rate, so 120 frames are enough to finish the turn.
        fastest = std::max(fastest, std::abs(ai.yawAmt - before));
    }
    ASSERT_EQ(ai.target, rig.player) << "it hunts";
    EXPECT_FLOAT_EQ(ai.yawAmt, 90.f) << "running";
    // At 180 degrees a second one routine turns the model by 3 degrees a frame. A second routine
    // left running would make it 6 and break this limit.
    EXPECT_LE(fastest, 180.f * Step + 1e-3f) << "one routine turns the model, at 180 degrees a second";
}

}  // namespace
}  // namespace salvo::testing
