// The agent's perception pass and target search on real physics, stepped at 1/60 s: the spawn grace, the
// gone target, hearing the player and an NPC target, lean tracking, the range test, the all-hits ray and
// its walk, the rear blind zone and what lifts it.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "kits/player/FPSWalker.h"
#include "kits/player/WeaponBehaviour.h"
#include "tests/game/AgentTestSupport.h"

namespace salvo::testing {
namespace {

// The sight layers' meaning in the templates: 13 the player's body.
constexpr int PlayerBodyLayer = 13;

// Sets up one situation at a time, runs a single CanSeeTarget pass by hand and reads the flags it
// leaves: targetVisible, sightBlocked, heardPlayer, the target and the alert end in timeout. A
// hostile agent stands at the origin facing +z with the player 10 m ahead. begin() has to come
// first, since it starts the scene and waits out the quiet periods. After moving the player or
// adding a wall a frame must pass before the pass is run, so that the physics queries see the
// change.
class AIPerceptionTest : public AgentTest {
  protected:
    AIPerceptionTest() : ai(idleAgentAt("Soldier", {0.f, 0.f, 0.f}, [](AI& a) { a.factionNum = 2; })) {
        // On this layer the sight ray meets the player's body; tests that want it to meet nothing
        // move him off again.
        rig.player->setLayer(PlayerBodyLayer);
        standPlayer(0.f, 10.f);
    }
    // Past the spawn grace and the drop time's quiet, with the player targeted.
    void begin() {
        start();
        // Three seconds outlast both the 1 s spawn grace and the roughly 2.5 s after a drop in
        // which gunfire goes unheard.
        seconds(3.0);
        ai.spawnTime = -10.0;
        targetPlayer();
    }
    void targetPlayer() {
        ai.target = ai.playerTransform;
        ai.targetEyeHeight = 0.25f * ai.playerCapsuleHeight();
        // Without an agent component the target is treated as the player; one left over from an
        // NPC target would mix the two cases.
        ai.TargetAIComponent = {};
    }
    // The player's feet at `degrees` off the agent's facing (+z), `distance` metres away.
    void standAt(float degrees, float distance) {
        // Zero degrees is +z and the angle grows toward +x, so 120 degrees at 10 m is about (8.7,
        // -5).
        const float r = degrees * 3.14159265f / 180.f;
        standPlayer(distance * std::sin(r), distance * std::cos(r));
    }
    void standPlayer(float x, float z) { rig.player->transform().setPosition({x, 0.f, z}); }
    ObjectRef wall(Vector3 position, Vector3 size) {
        ObjectRef w = world.createObject("Wall");
        w->transform().setPosition(position);
        w->addComponent<BoxCollider>()->setSize(size);
        frames(1);  // queries see it from the next physics step
        return w;
    }
    // Runs one pass with markers in place, so that a pass that stops early shows it.
    void pass(bool visibleBefore = false) {
        // Callers pass the opposite of the result they expect, or true where an early stop should
        // leave it standing.
        ai.targetVisible = visibleBefore;
        ai.CanSeeTarget();
    }

    AI& ai;
};

TEST_F(AIPerceptionTest, DuringTheSpawnGraceThePassChangesNothing) {
    start();
    seconds(3.0);
    // Half a second after spawning lies inside the grace, so both flags stay as they were although
    // a wall stands in the way. At 1.0 s the same pass runs in full and reports the block.
    ai.spawnTime = now() - 0.5;
    targetPlayer();
    wall({0.f, 1.f, 5.f}, {4.f, 2.f, 0.5f});
    pass(true);
    EXPECT_TRUE(ai.targetVisible);
    EXPECT_FALSE(ai.sightBlocked);
    ai.spawnTime = now() - 1.0;
    pass(true);
    EXPECT_FALSE(ai.targetVisible);
    EXPECT_TRUE(ai.sightBlocked);
}

TEST_F(AIPerceptionTest, AGoneTargetIsDropped) {
    AI& other = idleAgentAt("Other", {5.f, 0.f, 5.f});
    begin();
    struct Case {
        const char* name;
        bool disableAgent;
        bool deactivateObject;
    };
    for (const Case& c :
         {Case{"its agent disabled", true, false}, Case{"its object inactive", false, true}}) {
        SCOPED_TRACE(c.name);
        ai.target = other.object();
        ai.TargetAIComponent = other.refAs<NpcAgent>();
        // Set beforehand so that the pass has something to clear.
        ai.heardTarget = true;
        other.setEnabled(!c.disableAgent);
        other.gameObject().setActive(!c.deactivateObject);
        pass(true);
        EXPECT_FALSE(ai.target);
        EXPECT_FALSE(ai.TargetAIComponent);
        EXPECT_FALSE(ai.targetVisible);
        EXPECT_FALSE(ai.heardTarget);
        // Both states are restored, so the next case differs from a live target in one respect
        // only.
        other.gameObject().setActive(true);
        other.setEnabled(true);
    }
}

TEST_F(AIPerceptionTest, TheTargetAtTheEngagementRangeIsTestedAndBeyondItIsNot) {
    begin();
    ai.attackRangeAmt = 100.f;
    pass();
    ASSERT_TRUE(ai.targetVisible);
    // The distance is the one the pass computed itself, so using it as the range tests exact
    // equality without rounding differences.
    const float distance = ai.targetDistance;
    ai.attackRangeAmt = distance;
    pass();
    EXPECT_TRUE(ai.targetVisible);
    EXPECT_FALSE(ai.sightBlocked);

    // The next smaller float is the smallest step below the distance, just enough to put the
    // target out of range.
    ai.attackRangeAmt = std::nextafter(distance, 0.f);
    // A placeholder hit: a ray cast would replace it with the player's body and perhaps more, so
    // flags and count together show that the pass ended before the ray.
    ai.hits = {RaycastHit{}};
    pass(true);
    EXPECT_FALSE(ai.targetVisible);
    EXPECT_TRUE(ai.sightBlocked);
    EXPECT_EQ(ai.hits.count(), 1) << "no ray is cast";
}

TEST_F(AIPerceptionTest, WithNoHitsAlongTheRayTheTargetIsVisible) {
    rig.player->setLayer(PlayerLayer);  // off the sight layers: the ray meets nothing
    begin();
    pass();
    EXPECT_EQ(ai.hits.count(), 0);
    EXPECT_TRUE(ai.targetVisible);
    EXPECT_FALSE(ai.pursueTarget);
}

TEST_F(AIPerceptionTest, AWallBlocksTheSightAndTheTargetsOwnBodyDoesNot) {
    begin();
    pass();
    EXPECT_TRUE(ai.targetVisible);
    // The ray does meet something here, the player's own body, so the clear view does not come
    // from an empty list of hits.
    ASSERT_GE(ai.hits.count(), 1);
    // The wall covers z = 4.75 to 5.25 and rises from the floor to 2 m, between the agent at 0 and
    // the player at 10.
    wall({0.f, 1.f, 5.f}, {4.f, 2.f, 0.5f});
    pass(true);
    EXPECT_FALSE(ai.targetVisible);
    EXPECT_TRUE(ai.sightBlocked);
}

TEST_F(AIPerceptionTest, TheRearBlindZoneAndWhatLiftsIt) {
    begin();
    struct Case {
        const char* name;
        float degrees;
        // A function and not a value, so that now() is read just before the pass and not when the
        // table is built.
        std::function<void()> lift;
        bool visible;
    };
    const Case cases[] = {
        {"110 degrees off: seen", 110.f, [] {}, true},
        {"120 degrees off: not seen", 120.f, [] {}, false},
        {"behind, sprinting", 180.f, [&] { rig.walker->sprinting = true; }, true},
        {"behind, heard", 180.f, [&] { ai.heardPlayer = true; }, true},
        {"behind, within 6 s of a hit", 180.f, [&] { ai.attackedTime = now() - 5.9; }, true},
        {"behind, alerted", 180.f, [&] { ai.timeout = now(); }, true},
        {"behind, hunting", 180.f, [&] { ai.huntPlayer = true; }, true},
        {"behind, 6 s after a hit", 180.f, [&] { ai.attackedTime = now() - 6.1; }, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        standAt(c.degrees, 10.f);
        frames(1);
        // Every condition that lifts the blind zone is switched off first, so each case tests its
        // own alone. An attackedTime of -16 is more than 6 s before any clock reading.
        ai.heardPlayer = false;
        ai.huntPlayer = false;
        ai.timeout = 0.0;
        ai.attackedTime = -16.0;
        rig.walker->sprinting = false;
        targetPlayer();
        // This has to follow the resets, which would otherwise undo it.
        c.lift();
        pass(!c.visible);
        EXPECT_EQ(ai.targetVisible, c.visible);
        EXPECT_EQ(ai.playerIsBehind, !c.visible);
        EXPECT_EQ(ai.sightBlocked, !c.visible);
    }
}

TEST_F(AIPerceptionTest, ThePlayersGunfireIsHeardUnlessSilentOrJustAfterADrop) {
    begin();
    WeaponBehaviour& gun = rig.gun(0);
    struct Case {
        const char* name;
        double firedAgo;
        bool silent;
        double droppedAgo;
        float playerZ;
        bool heard;
    };
    const Case cases[] = {
        {"fired 1.9 s ago", 1.9, false, 10.0, 10.f, true},
        {"fired 2.1 s ago", 2.1, false, 10.0, 10.f, false},
        {"a silent weapon", 0.5, true, 10.0, 10.f, false},
        {"2.4 s after a drop", 0.5, false, 2.4, 10.f, false},
        {"2.6 s after a drop", 0.5, false, 2.6, 10.f, true},
        {"beyond the listening range", 0.5, false, 10.0, 31.f, false},
    };
    // With the view blocked, hearing is the only way the player can become the target.
    wall({0.f, 1.f, 5.f}, {4.f, 2.f, 0.5f});  // heard, never seen
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        standPlayer(0.f, c.playerZ);
        frames(1);
        ai.heardPlayer = false;
        ai.timeout = 0.0;
        // The target is empty so that a heard shot must set it; when nothing is heard the pass
        // finds no target and clears targetVisible.
        ai.target = {};
        gun.fireStartTime = now() - c.firedAgo;
        gun.silentShots = c.silent;
        rig.walker->dropTime = now() - c.droppedAgo;
        // Two placeholder hits survive only if the pass ends at the hearing step, before any ray
        // is cast.
        ai.hits = {RaycastHit{}, RaycastHit{}};
        pass(true);
        EXPECT_EQ(ai.heardPlayer, c.heard);
        if (c.heard) {
            EXPECT_EQ(ai.target, rig.player);
            EXPECT_DOUBLE_EQ(ai.timeout, now() + 6.0);
            EXPECT_TRUE(ai.targetVisible) << "the pass that hears makes no sight test";
            EXPECT_EQ(ai.hits.count(), 2);
        } else {
            EXPECT_FALSE(ai.target);
            EXPECT_FALSE(ai.targetVisible);
        }
    }
}

TEST_F(AIPerceptionTest, AFriendlyAgentThePlayerNeverHurtLooksThroughHim) {
    ai.factionNum = 1;
    begin();
    // For a faction 1 agent he has not attacked, the player's body counts as an obstacle like a
    // wall. Once playerAttacked is set, the same body counts as the target reached.
    pass(true);
    EXPECT_FALSE(ai.targetVisible) << "the player's body blocks its sight";
    ai.playerAttacked = true;
    pass();
    EXPECT_TRUE(ai.targetVisible);
}

TEST_F(AIPerceptionTest, LeaningOutBeyondTwoMetresMakesTheLeanPointTheTarget) {
    // The lean point at the chest, as in the player's template, so that it is looked at above the floor.
    rig.leanPoint->transform().setLocalPosition({0.f, 1.2f, 0.f});
    rig.pivot->transform().setLocalPosition({0.f, 0.4f, 0.f});
    // The body off the sight layers, as when it stands behind the corner the player leans around: the
    // ray reaches the lean point without meeting it.
    rig.player->setLayer(PlayerLayer);
    begin();
    // The lean point is taken up only by an alerted agent; the last part clears this flag and
    // shows the body staying the target.
    ai.heardPlayer = true;  // alerted
    rig.walker->leanAmount = 0.5f;
    pass();
    EXPECT_EQ(ai.target, rig.leanPoint);
    // The lean point already sits at the height to look at, so nothing is added to it.
    EXPECT_FLOAT_EQ(ai.targetEyeHeight, 0.f);
    EXPECT_TRUE(ai.pursueTarget);

    rig.walker->leanAmount = 0.05f;  // the lean ends
    pass();
    EXPECT_EQ(ai.target, rig.player);
    EXPECT_FALSE(ai.pursueTarget);

    rig.walker->leanAmount = 0.5f;
    pass();
    ASSERT_EQ(ai.target, rig.leanPoint);
    // At 1.5 m the lean no longer matters and the target falls back to the body, although
    // leanAmount is still 0.5.
    standPlayer(0.f, 1.5f);  // within 2 m
    frames(1);
    pass();
    EXPECT_EQ(ai.target, rig.player);

    // An agent that is not alerted keeps its eyes on the body.
    standPlayer(0.f, 10.f);
    frames(1);
    ai.heardPlayer = false;
    rig.walker->leanAmount = 0.5f;
    pass();
    EXPECT_EQ(ai.target, rig.player);
}

TEST_F(AIPerceptionTest, ABlockedNpcTargetIsHeardOnlyWithinTwoSecondsOfItsShotAndTheListeningRange) {
    AI& other = idleAgentAt("Friend", {0.f, 0.f, 12.f}, [](AI& a) { a.factionNum = 1; });
    begin();
    wall({0.f, 1.f, 5.f}, {4.f, 2.f, 0.5f});
    struct Case {
        const char* name;
        double shotAgo;  // attackTime is the shot + 2
        float listenRange;
        bool heard;
    };
    const Case cases[] = {
        {"shot 1.5 s ago", 1.5, 30.f, true},
        {"shot 2.5 s ago", 2.5, 30.f, false},
        {"beyond the listening range", 1.5, 11.f, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ai.target = other.object();
        ai.TargetAIComponent = other.refAs<NpcAgent>();
        ai.targetEyeHeight = other.eyeHeight;
        ai.heardTarget = false;
        ai.timeout = 0.0;
        ai.listenRange = c.listenRange;
        // A shot 1.5 s ago gives an attackTime 0.5 s ahead and is heard; one 2.5 s ago gives 0.5 s
        // past and is not. The friend is 12 m away, inside a range of 30 and outside 11.
        other.attackTime = now() - c.shotAgo + 2.0;
        pass(true);
        EXPECT_TRUE(ai.sightBlocked);
        EXPECT_FALSE(ai.targetVisible);
        EXPECT_EQ(ai.heardTarget, c.heard);
        // Only a heard shot extends the alert to 6 s ahead; otherwise the 0 set above stays.
        EXPECT_DOUBLE_EQ(ai.timeout, c.heard ? now() + 6.0 : 0.0);
    }
}

TEST_F(AIPerceptionTest, SearchTargetRunsToAValidTargetOrGivesUp) {
    begin();
    ai.SearchTarget();
    EXPECT_FLOAT_EQ(ai.speedAmt, ai.runSpeed);
    EXPECT_TRUE(ai.agent->hasPath());
    // The destination may be shifted slightly onto the navigation mesh, hence the 0.2 m tolerance.
    EXPECT_TRUE(Vector3::approxEqual(ai.agent->destination(), rig.player->transform().position(), 0.2f));

    ai.target = {};
    ai.timeout = now() + 4.0;
    // damaged and timeout are set so that giving up has something to clear; while attackFinished
    // is false the call must leave them alone.
    ai.damaged = true;
    ai.attackFinished = false;
    ai.SearchTarget();
    EXPECT_TRUE(ai.damaged) << "nothing while an attack sequence runs";
    ai.attackFinished = true;
    ai.SearchTarget();
    EXPECT_DOUBLE_EQ(ai.timeout, 0.0);
    EXPECT_FALSE(ai.damaged);
    EXPECT_EQ(errors(), 0u);
}

}  // namespace
}  // namespace salvo::testing
