// The agent's set-up when enabled (and again on a re-enable), its first frame (registration, the random
// removal), the level without an "NPC Manager", and its two small operations.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "engine/audio/AudioSource.h"
#include "engine/physics/Collider.h"
#include "kits/player/FPSWalker.h"
#include "kits/player/WeaponsManager.h"
#include "tests/game/AgentTestSupport.h"

namespace salvo::testing {
namespace {

// Puts agents into a small test world and compares their fields with the values expected after
// enabling, after a disable and re-enable, and after the first frame. The fixture supplies the
// world, the player rig, the registry and the navigation system, and the callback given to agentAt
// fills in an agent's own settings before it comes into play. Tests then let time pass with
// start(), frames() or seconds(), since registration and the random removal happen on a frame and
// not on enabling. Several tests first overwrite a field by hand, so that a reset or a drop shows
// up as a change.
TEST_F(AgentTest, EnablingSetsTheAgentUpAndAReEnableDoesItAgain) {
    AI& ai = agentAt("Soldier", {3.f, 0.f, 4.f}, [](AI& a) { a.attackRange = 20.f; });
    start();
    EXPECT_EQ(ai.myTransform, ai.object());
    EXPECT_EQ(ai.objectWithAnims, ai.object());
    // Where it stands once its navigation agent (enabled before it) has put it on the mesh.
    EXPECT_TRUE(Vector3::approxEqual(ai.startPosition, {3.f, 0.f, 4.f}, 0.2f));
    EXPECT_EQ(ai.upVec, Vector3::up());
    EXPECT_EQ(ai.searchMask, 1059841u);
    EXPECT_DOUBLE_EQ(ai.attackedTime, -16.0);
    EXPECT_FLOAT_EQ(ai.attackRangeAmt, 20.f);
    EXPECT_EQ(ai.playerObj, rig.player);
    EXPECT_EQ(ai.playerTransform, rig.player);
    EXPECT_EQ(ai.walker.get(), rig.walker);
    EXPECT_EQ(ai.weaponsManager().get(), rig.weapons);
    EXPECT_EQ(ai.colliders.count(), 1);
    EXPECT_EQ(ai.animator()->getInteger("AnimState"), 0);

    // The footstep source first, then the voice: 3D, no Doppler, 10 m linear fade, silent until used.
    const List<Ref<AudioSource>> sources = ai.gameObject().getComponentsInChildren<AudioSource>();
    // The two lines below index into this list, so a wrong count has to end the test here.
    ASSERT_EQ(sources.count(), 2);
    EXPECT_EQ(sources[0], ai.footstepsFx);
    EXPECT_EQ(sources[1], ai.vocalFx);
    // The two sources share their settings except for the volume, so each is paired with its own:
    // 0.5 for the footsteps and 0.7 for the voice.
    for (const auto& [source, volume] : {std::pair{ai.footstepsFx, 0.5f}, std::pair{ai.vocalFx, 0.7f}}) {
        EXPECT_FLOAT_EQ(source->spatialBlend, 1.f);
        EXPECT_FLOAT_EQ(source->dopplerLevel, 0.f);
        EXPECT_FLOAT_EQ(source->maxDistance, 10.f);
        EXPECT_EQ(source->rolloffMode, AudioRolloffMode::Linear);
        EXPECT_TRUE(source->bypassEffects && source->bypassListenerEffects && source->bypassReverbZones);
        EXPECT_FALSE(source->playOnAwake);
        EXPECT_FLOAT_EQ(source->volume, volume);
    }

    // Moved while away and hit meanwhile: the set-up runs again from where it now stands.
    ai.gameObject().setActive(false);
    // The new place is about 5.8 m from the first, far outside the 0.2 m tolerance, so a start
    // position kept from the first enabling would fail below.
    ai.transform().setPosition({-2.f, 0.f, 1.f});
    // These three fields get values that differ from what the set-up leaves, which makes its reset
    // visible after the object is active again.
    ai.timeout = 50.0;
    ai.attackedTime = 3.0;
    ai.collisionState = true;
    ai.gameObject().setActive(true);
    EXPECT_TRUE(Vector3::approxEqual(ai.startPosition, {-2.f, 0.f, 1.f}, 0.2f));
    EXPECT_DOUBLE_EQ(ai.timeout, 0.0);
    EXPECT_DOUBLE_EQ(ai.attackedTime, -16.0);
    EXPECT_FALSE(ai.collisionState);
    // Adding a fresh pair on every enabling would give 4 here, so the set-up must not add to the
    // sources it already has.
    EXPECT_EQ(ai.gameObject().getComponentsInChildren<AudioSource>().count(), 2) << "no sources pile up";
    EXPECT_EQ(errors(), 0u);
}

TEST_F(AgentTest, AReEnableStopsTheRoutinesOfAnAgentNotSpawnedByASpawner) {
    AI& ai = agentAt("Soldier", {0.f, 0.f, 0.f});
    start();
    const RoutineHandle yaw = ai.startRoutine<&AI::UpdateModelYaw>();
    // This switches the component alone off and on, while the test above switches the whole
    // object. The agent's spawned flag is not set here, and the handle taken before must no longer
    // be running.
    ai.setEnabled(false);
    ai.setEnabled(true);
    EXPECT_FALSE(ai.routineRunning(yaw));
}

TEST_F(AgentTest, TheFirstFrameRegistersTheAgentAndKeepsItsSpeeds) {
    AI& ai = agentAt("Soldier", {0.f, 0.f, 0.f}, [](AI& a) {
        a.runSpeed = 5.f;
        a.walkSpeed = 1.5f;
    });
    start();
    EXPECT_TRUE(ai.registered());
    EXPECT_EQ(ai.NPCMgrObj, manager);
    EXPECT_TRUE(registry->listed(ai.refAs<NpcAgent>()));
    EXPECT_EQ(ai.agent, ai.gameObject().getComponent<NavMeshAgent>());
    // The stored speeds must equal the ones set before the start, because the same 5 and 1.5 have
    // to come back after stopzombieanim has zeroed both.
    EXPECT_FLOAT_EQ(ai.runspeedstore, 5.f);
    EXPECT_FLOAT_EQ(ai.walkSpeedstore, 1.5f);
    // The hit pause and its end.
    ai.stopzombieanim();
    EXPECT_FLOAT_EQ(ai.runSpeed, 0.f);
    EXPECT_FLOAT_EQ(ai.walkSpeed, 0.f);
    ai.againrunzombieanim();
    EXPECT_FLOAT_EQ(ai.runSpeed, 5.f);
    EXPECT_FLOAT_EQ(ai.walkSpeed, 1.5f);
}

TEST_F(AgentTest, RandomSpawnChanceKeepsOrRemovesAgentsOnTheirFirstFrame) {
    struct Case {
        float chance;
        int kept;  // of 12
    };
    // The chances lie at or beyond the ends of the range, so the outcome is certain for all 12
    // agents. A value in between would make the count depend on the random draw.
    const Case cases[] = {{1.f, 12}, {1.5f, 12}, {-0.01f, 0}};
    // The mesh and the player are brought up once for all three cases. The agents are made later,
    // batch by batch, and are activated one at a time.
    nav->rebuild();
    rig.activate();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.chance);
        std::vector<ObjectRef> placed;
        for (int i = 0; i < 12; ++i) {
            AI& ai = agentAt("Agent " + std::to_string(i), {static_cast<float>(i) - 6.f, 0.f, 5.f},
                             [&](AI& a) { a.randomSpawnChance = c.chance; });
            placed.push_back(ai.object());
            ai.gameObject().setActive(true);
        }
        frames(1);
        int kept = 0;
        for (const ObjectRef& agent : placed) {
            // A reference to a destroyed object tests false, so this counts the agents that
            // outlived their first frame.
            kept += agent ? 1 : 0;
        }
        EXPECT_EQ(kept, c.kept);
        EXPECT_EQ(registry->Npcs.count(), c.kept) << "a removed agent leaves the registry";
        for (const ObjectRef& agent : placed) {
            if (agent) {
                // Survivors are cleared away so that the next case starts with an empty registry,
                // which is checked one frame later.
                world.destroy(agent);
            }
        }
        frames(1);
        EXPECT_EQ(registry->Npcs.count(), 0);
    }
    EXPECT_EQ(errors(), 0u);
}

TEST_F(AgentTest, WithoutAnNpcManagerTheAgentLogsOneLineAndStaysInert) {
    // The manager has to be gone before the agent exists, and the frame in between lets the
    // removal finish.
    world.destroy(manager);
    frames(1);
    AI& ai = agentAt("Sentry", {0.f, 0.f, 0.f});
    start();
    seconds(2.0);
    EXPECT_FALSE(ai.registered());
    // Two seconds have passed, about 120 frames, so a count of one also shows that the line is not
    // repeated on each frame.
    ASSERT_EQ(errors(), 1u);
    EXPECT_TRUE(engine.log().contains(LogLevel::Error, "'Sentry'"));
    EXPECT_TRUE(engine.log().contains(LogLevel::Error, "\"NPC Manager\""));
    EXPECT_FALSE(ai.agent) << "the first frame ended at the registration";
}

TEST_F(AgentTest, InitializeAnimRaisesItsFlagOnceAndChangeFactionDropsTheTarget) {
    AI& ai = agentAt("Soldier", {0.f, 0.f, 0.f});
    start();
    ai.InitializeAnim();
    EXPECT_TRUE(ai.animInit);
    EXPECT_TRUE(ai.animInitialized);
    // The second call lowers animInit again and the third leaves it low, while animInitialized
    // stays raised from the first call on.
    ai.InitializeAnim();
    EXPECT_FALSE(ai.animInit);
    ai.InitializeAnim();
    EXPECT_FALSE(ai.animInit);
    EXPECT_TRUE(ai.animInitialized);

    // The target is set by hand so that ChangeFaction has something to drop.
    ai.target = rig.player;
    ai.ChangeFaction(2);
    EXPECT_FALSE(ai.target);
    EXPECT_EQ(ai.factionNum, 2);
}

}  // namespace
}  // namespace salvo::testing
