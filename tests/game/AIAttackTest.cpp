// The agent engaged, on a real navigation mesh and real physics, stepped at 1/60 s: the attack at and
// inside the shooting range, giving up a lost target, a hunter's chase behind a wall, the alert call and
// the taunts, the wait after a load, one attack sequence, and the hit pause.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "engine/audio/HeadlessAudioBackend.h"
#include "engine/math/Quaternion.h"
#include "tests/game/AgentTestSupport.h"

namespace salvo::testing {
namespace {

// Puts a hostile agent and the player in a small scene, starts the agent's attack routines by hand
// and reads the outcome from its fields, its navigation agent and the recorded audio. The helpers
// work in order: facingAgent and wallAcross build the scene, then engage starts it, waits out the
// opening delays and sets the target. AttackTarget and Shoot are then launched with startRoutine,
// which runs them at once up to their first wait, and frames or seconds carries them on. Times are
// compared to within a frame because state is sampled between frames.
class AIAttackTest : public AgentTest {
  protected:
    // The player stands at (0, 0, -10); the agent faces him from `z` metres down +z.
    AI& facingAgent(float z, const std::function<void(AI&)>& configure = {}) {
        // The faction is set before configure runs, so a caller's own settings win over this
        // default.
        AI& ai = idleAgentAt("Soldier", {0.f, 0.f, z}, [&](AI& a) {
            a.factionNum = 2;
            if (configure) {
                configure(a);
            }
        });
        // A yaw of 180 degrees turns the agent from +z to -z, where the player stands.
        ai.transform().setRotation(Quaternion::euler({0.f, 180.f, 0.f}));
        return ai;
    }
    // Past the 1 s after the load, the agent's spawn grace over, the player its target.
    void engage(AI& ai) {
        start();
        seconds(1.5);
        // A spawn time of -10 is more than 10 s before any clock reading here, well past the 1 s
        // during which the perception pass does nothing.
        ai.spawnTime = -10.0;
        ai.target = ai.playerTransform;
        // Target and eye height belong together: the point aimed at is the target's position
        // raised by this height, here a quarter of the player's capsule.
        ai.targetEyeHeight = 0.25f * ai.playerCapsuleHeight();
    }
    // A wall across the whole floor at z, also cut out of the navigation mesh; before start().
    void wallAcross(float z, float fromX = -20.f, float toX = 20.f) {
        ObjectRef w = world.createObject("Wall");
        // The centre is the midpoint of the two ends: from -20 to 12 it lies at x = -4 with a
        // width of 32, which leaves the floor open past 12. At 1.5 m up, the 3 m high box stands
        // on the floor.
        w->transform().setPosition({(fromX + toX) / 2.f, 1.5f, z});
        const Vector3 size{toX - fromX, 3.f, 0.5f};
        w->addComponent<BoxCollider>()->setSize(size);
        // The collider stops sight rays and this cut stops paths. With the collider alone, the
        // agent would plan routes straight through the wall.
        Ref<NavigationGeometry> cut = w->addComponent<NavigationGeometry>();
        cut->walkable = false;
        cut->size = size;
    }
    float distanceToPlayer(const AI& ai) const {
        return Vector3::distance(ai.transform().position(), rig.player->transform().position());
    }
    // Returns every clip recorded so far with its start time, in playing order. The list is never
    // cleared, so a later phase has to compare its size with an earlier one.
    std::vector<std::pair<std::string, double>> voice() {
        std::vector<std::pair<std::string, double>> lines;
        for (const AudioPlayback& p : recordedAudio(engine)->played()) {
            lines.emplace_back(p.clip, p.time);
        }
        return lines;
    }
};

// Each case gets its own agent 15 m from the player. An attack needs both a distance strictly
// below shootRange and an aim error within shootAngle after the first turn step: 6.7 degrees is
// too much for an angle of 3 and enough for 10.
TEST_F(AIAttackTest, AtTheShootingRangeTheAgentTurnsAndJustInsideItAttacks) {
    struct Case {
        const char* name;
        float rangeOverDistance;  // shootRange minus the distance to the player, metres
        float shootAngle;
        float startYaw;  // degrees off the player
        bool attacks;
    };
    for (const Case& c :
         {Case{"exactly at the range, facing him", 0.f, 3.f, 0.f, false},
          Case{"just inside, facing him", 0.01f, 3.f, 0.f, true},
          Case{"just inside, 10 degrees off: its first turn step leaves 6.7", 0.01f, 3.f, 10.f, false},
          Case{"the same with a 10 degree shootAngle", 0.01f, 10.f, 10.f, true}}) {
        SCOPED_TRACE(c.name);
        AI& ai = facingAgent(5.f);
        engage(ai);
        ai.transform().setRotation(Quaternion::euler({0.f, 180.f + c.startYaw, 0.f}));
        // The range is built from the measured distance, not from the nominal 15 m, so that an
        // offset of 0 hits the boundary exactly.
        ai.shootRange = distanceToPlayer(ai) + c.rangeOverDistance;
        ai.shootAngle = c.shootAngle;
        ai.startRoutine<&AI::AttackTarget>();
        EXPECT_TRUE(ai.targetVisible);
        EXPECT_TRUE(ai.turning) << "a visible target within the range is turned toward";
        EXPECT_FLOAT_EQ(ai.agent->speed, 0.f);
        // Shoot clears attackFinished as soon as it starts, so a false value right after
        // startRoutine means the attack began in the very first step.
        EXPECT_EQ(!ai.attackFinished, c.attacks);
        // The agent goes before the next case puts another one in the same place.
        world.destroy(ai.object());
        frames(1);
    }
}

TEST_F(AIAttackTest, ALostTargetIsSearchedForAndGivenUpSixSecondsAfterItWasLastSeen) {
    wallAcross(-1.f);
    AI& ai = facingAgent(8.f);
    // The player first stands on the agent's side of the wall, 6 m away, so that the engagement
    // begins with a real sighting.
    rig.player->transform().setPosition({0.f, 0.f, 2.f});
    engage(ai);
    ai.shootRange = 1.f;  // it chases and never shoots
    ai.startRoutine<&AI::AttackTarget>();
    seconds(0.5);
    ASSERT_TRUE(ai.targetVisible);
    rig.player->transform().setPosition({0.f, 0.f, -10.f});  // behind the wall
    const double hidden = now();
    // Giving up resets timeout to 0, so the last value is copied on every frame on which the
    // target is still held.
    double alertEnd = ai.timeout;
    double gaveUp = -1.0;
    // Ten seconds leave room for the 6 s alert and one more step; if the agent never gives up,
    // gaveUp stays negative and the assertion below fails.
    for (int frame = 0; frame < 60 * 10 && gaveUp < 0.0; ++frame) {
        frames(1);
        if (!ai.target) {
            gaveUp = now();
        } else {
            alertEnd = ai.timeout;
        }
        if (frame == 60) {
            EXPECT_LT(ai.agent->destination().z, 1.f) << "it runs toward him as far as the mesh goes";
            EXPECT_FLOAT_EQ(ai.agent->speed, ai.runSpeed);
        }
    }
    ASSERT_GT(gaveUp, 0.0);
    // Last seen on the step before he was hidden, at most one 0.3 s step earlier.
    EXPECT_NEAR(alertEnd - 6.0, hidden - 0.15, 0.15 + Step);
    EXPECT_GE(gaveUp, alertEnd);
    // The expiry is noticed only on the next step of the routine, up to 0.3 s later, with two
    // frames for rounding to frame times.
    EXPECT_LE(gaveUp, alertEnd + 0.3 + 2 * Step);
    EXPECT_FALSE(ai.heardPlayer);
    EXPECT_TRUE(ai.agent->isStopped());
    EXPECT_EQ(ai.stepInterval, -1.f) << "standing";
}

TEST_F(AIAttackTest, AHunterChasesOutOfSightAndAttacksOnlyWhenItSeesHimInRangeAhead) {
    wallAcross(0.f, -20.f, 12.f);  // a way round past x = 12
    // Only huntPlayer and the run speed are set here; the faction of 2 and the range of 2048
    // checked at the end must follow from hunting.
    AI& hunter = agentAt("Hunter", {0.f, 0.f, 10.f}, [](AI& a) {
        a.huntPlayer = true;
        a.runSpeed = 4.f;
    });
    start();
    bool sawBehindTheWall = false;
    float distanceAtAttack = -1.f;
    // The way round is about 16 m to the wall's open end and at most as much again to the player,
    // some 8 s at 4 m/s, so 20 s is ample.
    for (int frame = 0; frame < 60 * 20 && distanceAtAttack < 0.f; ++frame) {
        frames(1);
        // In this region every straight line to the player crosses the wall: from x = 10 it meets
        // z = 0 at an x below 10, short of the end at 12. A visible target here would mean sight
        // through the wall.
        if (hunter.transform().position().z > 0.5f && hunter.transform().position().x < 10.f &&
            hunter.targetVisible) {
            sawBehindTheWall = true;
        }
        if (!hunter.attackFinished) {
            distanceAtAttack = distanceToPlayer(hunter);
            EXPECT_TRUE(hunter.targetVisible);
        }
    }
    EXPECT_FALSE(sawBehindTheWall);
    ASSERT_GT(distanceAtAttack, 0.f) << "it came round and attacked";
    EXPECT_LT(distanceAtAttack, hunter.shootRange);
    EXPECT_LT(hunter.transform().position().z, 0.f) << "it went round the wall";
    EXPECT_EQ(hunter.factionNum, 2);
    EXPECT_EQ(hunter.attackRange, 2048.f);
}

TEST_F(AIAttackTest, OneAlertCallPerEngagementThatTimedOutAndTauntsAtMostEveryTauntDelay) {
    AI& ai = facingAgent(5.f, [](AI& a) {
        a.alertSnds = {AudioClipRef("SoldierAlert")};
        a.tauntSnds = {AudioClipRef("SoldierTaunt1")};
        // A chance of 1 makes each draw succeed, so the spacing of the taunts depends on
        // tauntDelay alone.
        a.tauntChance = 1.f;
        a.shootRange = 1.f;
        a.runSpeed = 0.f;  // it stays where it stands, never near enough to attack
    });
    engage(ai);
    ai.startRoutine<&AI::AttackTarget>();
    seconds(5.0);
    std::vector<std::pair<std::string, double>> lines = voice();
    ASSERT_GE(lines.size(), 3u);
    EXPECT_EQ(lines[0].first, "SoldierAlert");
    for (std::size_t i = 1; i < lines.size(); ++i) {
        EXPECT_EQ(lines[i].first, "SoldierTaunt1");
        EXPECT_GT(lines[i].second - lines[i - 1].second, ai.tauntDelay);
        // Taunts are drawn on the routine's 0.3 s steps, so one can come up to a step late; 0.4
        // adds room for frame rounding.
        EXPECT_LE(lines[i].second - lines[i - 1].second, ai.tauntDelay + 0.4) << "each step draws one";
    }

    // Beyond its range the engagement ends without re-arming the call.
    ai.attackRangeAmt = 2.f;
    seconds(0.5);
    ASSERT_FALSE(ai.target);
    EXPECT_TRUE(ai.alertTaunt);
    // An engagement that times out does re-arm it.
    ai.attackRangeAmt = 30.f;
    ai.target = ai.playerTransform;
    // An alert end of 0 is long past, and facing away keeps the agent from seeing the player and
    // renewing it, so this engagement ends by timing out.
    ai.timeout = 0.0;
    ai.transform().setRotation(Quaternion::identity());  // the player now in its blind zone
    ai.startRoutine<&AI::AttackTarget>();
    seconds(0.5);
    EXPECT_FALSE(ai.target);
    EXPECT_FALSE(ai.alertTaunt);
    const std::size_t before = voice().size();
    ai.transform().setRotation(Quaternion::euler({0.f, 180.f, 0.f}));
    ai.target = ai.playerTransform;
    ai.startRoutine<&AI::AttackTarget>();
    // One frame is enough: with alertTaunt cleared, the first step of the new engagement makes the
    // call.
    frames(1);
    ASSERT_EQ(voice().size(), before + 1);
    EXPECT_EQ(voice().back().first, "SoldierAlert");
}

TEST_F(AIAttackTest, AnAttackRoutineStartedWithinASecondOfTheLoadWaitsOneSecond) {
    AI& ai = facingAgent(5.f, [](AI& a) { a.alertSnds = {AudioClipRef("SoldierAlert")}; });
    start();
    ai.spawnTime = -10.0;
    ai.target = ai.playerTransform;
    const double started = now();
    // The wait applies only to a routine started within the first second after the load, so the
    // setup must not have used that second up.
    ASSERT_LT(engine.clock().timeSinceSceneLoad(), 1.0);
    ai.startRoutine<&AI::AttackTarget>();
    double called = -1.0;
    for (int frame = 0; frame < 120 && called < 0.0; ++frame) {
        frames(1);
        if (!voice().empty()) {
            called = now();
        }
    }
    // The second counts from the start of the routine, not from the load; the alert call marks the
    // moment the engagement really begins.
    EXPECT_NEAR(called - started, 1.0, Step + 1e-6);
}

TEST_F(AIAttackTest, AnAttackSequenceFiresOnceAndLastsBetween0_7And1_45SecondsWithTheDefaults) {
    AI& ai = facingAgent(5.f);
    start();
    double shortest = 10.0;
    double longest = 0.0;
    // The recovery time is random, so twelve runs are sampled to check both bounds and to show
    // that the durations differ.
    for (int sequence = 0; sequence < 12; ++sequence) {
        const double started = now();
        ai.startRoutine<&AI::Shoot>();
        EXPECT_FALSE(ai.attackFinished);
        EXPECT_EQ(ai.animator()->getInteger("AnimState"), 3);
        while (!ai.attackFinished) {
            frames(1);
        }
        // The shot falls 0.35 s into the sequence and attackTime is set 2 s past it, so a sequence
        // started at 10.0 leaves about 12.35.
        EXPECT_NEAR(ai.attackTime, started + 0.35 + 2.0, Step + 1e-6);
        shortest = std::min(shortest, now() - started);
        longest = std::max(longest, now() - started);
        EXPECT_EQ(ai.animator()->getInteger("AnimState"), 0);
    }
    EXPECT_GE(shortest, 0.7 - 1e-6);
    EXPECT_LE(longest, 1.45 + Step + 1e-6);
    EXPECT_GT(longest - shortest, 0.1) << "the recovery is drawn";
}

TEST_F(AIAttackTest, AHitStopsARunningAgentForHalfASecondAndASecondHitDoesNotLengthenIt) {
    // Starting 25 m from the player, the agent covers only about 8 m in the 2 s it runs here, so
    // it never arrives and stops for that reason.
    AI& ai = agentAt("Runner", {0.f, 0.f, 15.f}, [](AI& a) {
        a.factionNum = 1;
        a.followPlayer = true;
        a.runSpeed = 4.f;
    });
    start();
    seconds(1.0);
    ASSERT_GT(ai.agent->velocity().magnitude(), 3.f) << "running after the player";
    CharacterDamage& damage = *ai.gameObject().getComponent<CharacterDamage>();
    const double hit = now();
    damage.Damage(1.f);
    EXPECT_EQ(ai.runSpeed, 0.f);
    EXPECT_EQ(ai.walkSpeed, 0.f);
    seconds(0.3);
    // This hit lands while both speeds are already 0. If it saved them as the values to restore,
    // the agent would stay put for good.
    damage.Damage(1.f);
    double restored = -1.0;
    float slowest = 10.f;
    for (int frame = 0; frame < 60 && restored < 0.0; ++frame) {
        frames(1);
        slowest = std::min(slowest, ai.agent->velocity().magnitude());
        if (ai.runSpeed > 0.f) {
            restored = now();
        }
    }
    // The pause is measured from the first hit: the speed returns at 0.5 s, not at 0.8 s as it
    // would if the second hit began a new pause.
    EXPECT_NEAR(restored - hit, 0.5, Step + 1e-6);
    EXPECT_EQ(ai.runSpeed, 4.f);
    EXPECT_LT(slowest, 0.5f) << "it stood";
    // One more second runs past 0.8 s, when the second hit's own half second is over, so a wrong
    // restore would show.
    seconds(1.0);
    EXPECT_GT(ai.agent->velocity().magnitude(), 3.f) << "and runs on";
    EXPECT_EQ(ai.runSpeed, 4.f) << "the second hit's restore changes nothing";
}

}  // namespace
}  // namespace salvo::testing
