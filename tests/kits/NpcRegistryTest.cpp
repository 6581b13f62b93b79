// The NPC kit's side of an agent: the registry on "NPC Manager" (its list, the closest-target query with
// its faction table and the player's reach, move orders with their replies), waypoint groups, and what the
// damage handler writes into an agent on each hit and on its death.

#include <memory>
#include <string>
#include <vector>

#include "engine/animation/AnimationTypes.h"
#include "engine/animation/Animator.h"
#include "engine/audio/AudioSource.h"
#include "engine/audio/AudioSystem.h"
#include "engine/audio/AudioTypes.h"
#include "engine/audio/HeadlessAudioBackend.h"
#include "engine/physics/CapsuleCollider.h"
#include "engine/physics/PhysicsTypes.h"
#include "kits/npc/BodyPartDamage.h"
#include "kits/npc/CharacterDamage.h"
#include "kits/npc/MoveTrigger.h"
#include "kits/npc/NPCRegistry.h"
#include "kits/npc/NPCSpawner.h"
#include "kits/npc/NpcAgent.h"
#include "kits/npc/WaypointGroup.h"
#include "kits/player/FPSWalker.h"
#include "kits/player/PlayerHealth.h"
#include "tests/kits/KitTestSupport.h"

namespace salvo::testing {
namespace {

using ::testing::ElementsAre;

// An agent as the kit sees it: the orders and hit-pause calls it gets, and one lifelong routine.
class TestAgent : public NpcAgent {
  public:
    // The overrides below append one line per call, so a test can check which orders an agent
    // received, how often and in what order.
    std::vector<std::string> calls;
    bool routineRan = false;
    int routineSteps = 0;

    void GoToPosition(Vector3 position, bool runToPos) override {
        // Only x is recorded, cut to a whole number, so tests place destinations at whole x
        // values: x = 7 with runToPos set gives "GoToPosition 7 run". The y and z of the order go
        // unchecked.
        calls.push_back("GoToPosition " + std::to_string(static_cast<int>(position.x)) +
                        (runToPos ? " run" : " walk"));
    }
    void stopzombieanim() override { calls.emplace_back("stopzombieanim"); }
    void againrunzombieanim() override { calls.emplace_back("againrunzombieanim"); }
    void startSpawnNPC() override { calls.emplace_back("startSpawnNPC"); }
    // The text holds only the waypoint number. The group is kept in route, so a test can compare
    // it by identity.
    void setRoute(const Ref<WaypointGroup>& group, int firstWaypoint) override {
        route = group;
        calls.push_back("setRoute " + std::to_string(firstWaypoint));
    }
    void startRotateTowards(Vector3 position, float /*rotationSpeed*/, float /*turnTimer*/) override {
        calls.push_back("startRotateTowards " + std::to_string(static_cast<int>(position.x)));
    }
    Ref<WaypointGroup> route;
    // Counts a step, then suspends until the next frame, and never returns by itself. A count that
    // stops growing therefore means the routine was ended from outside, which the death test
    // relies on.
    Routine Life() {
        for (;;) {
            ++routineSteps;
            co_await NextFrame{};
        }
    }
    static void describe(TypeBuilder<TestAgent>& type) { type.operation<&TestAgent::Life>("Life"); }
};

// The clip names have to match the AudioClipRef names that the move-order test gives its agent.
AudioClips replyClips() {
    AudioClips clips;
    clips.add(AudioClip{"On my way", 1.0, ""});
    clips.add(AudioClip{"Moving", 1.0, ""});
    return clips;
}

// Builds a world with a registry and a player but no agents; each test adds its own through
// agentAt. The player's stance and position are set directly by the tests, so the distances in the
// cases are exact.
class NpcRegistryTest : public KitTest {
  protected:
    // One frame is 0.1 s, and the frame counts and times in the tests below depend on it:
    // frames(15) is 1.5 s.
    NpcRegistryTest() : KitTest(0.1) {
        registerAudioTypes(engine.types());
        registerAnimationTypes(engine.types());
        registerPhysicsTypes(engine.types());
        auto backend = std::make_unique<HeadlessAudioBackend>(engine);
        // The raw pointer has to be taken before the move below empties the unique_ptr. It owns
        // nothing, and is how the tests read which clips were played.
        heard = backend.get();
        engine.addSystem(std::make_unique<AudioSystem>(engine, replyClips(), std::move(backend)));
        engine.types().add<TestAgent>("TestAgent");

        ObjectRef manager = world.createObject(NPCRegistry::ObjectName);
        registry = manager->addComponent<NPCRegistry>();

        player = world.createObject("Player");
        // The move trigger test passes this collider as the one that enters the zone.
        player->addComponent<CapsuleCollider>();
        player->addComponent<PlayerHealth>()->setEnabled(false);
        walker = player->addComponent<FPSWalker>();
        walker->setEnabled(false);  // its stance is set by hand here
    }

    // An agent of the faction at (x, 0, 0), listed in the registry.
    TestAgent& agentAt(const std::string& name, int faction, float x) {
        ObjectRef object = world.createObject(name);
        object->transform().setPosition({x, 0.f, 0.f});
        TestAgent& agent = *object->addComponent<TestAgent>();
        agent.factionNum = faction;
        // The eye height the tests expect back as targetEyeHeight when this agent is chosen as a
        // target, and the amount added to its position for lastVisibleTargetPosition.
        agent.eyeHeight = 0.5f;
        // The references to the player, its walker and the registry are wired by hand, the same
        // for each agent, so that all agents in a test share one player and one list.
        agent.playerObj = player;
        agent.playerTransform = player;
        agent.walker = walker;
        agent.registry = registry;
        // The agent is listed here already, so a test that calls addAgent again with it is testing
        // a duplicate.
        registry->addAgent(agent.refAs<NpcAgent>());
        return agent;
    }

    HeadlessAudioBackend* heard = nullptr;
    Ref<NPCRegistry> registry;
    ObjectRef player;
    Ref<FPSWalker> walker;
};

// Each row sets up one asker at the origin with a reach of 30 and checks whom the query writes
// into it. Rows that expect "" check that the asker's earlier target survives when nobody
// qualifies.
TEST_F(NpcRegistryTest, ClosestTargetQueryFollowsTheFactionTableAndThePlayersReach) {
    struct Other {
        int faction;
        float x;
    };
    struct Case {
        const char* name;
        int faction;
        std::vector<Other> others;
        float playerX;  // the asker stands at 0, the others and the player along +x
        Stance stance;
        bool heard;
        bool hunting;
        const char* expected;  // "player", an other's name ("1" is the first), or "" for unchanged
    };
    // In the first row the agent at 3 is nearest but shares the asker's faction, so the one at 4
    // wins over the one at 6. An agent at exactly 30 is already out of reach. Stance shortens the
    // reach for the player only: with the player prone at 10 the limit is 9, so the agent at 25 is
    // chosen, while a player who was heard is taken at the full 30. A hunting asker takes the
    // player at 20 although an enemy stands at 3.
    const Case cases[] = {
        {"1 fights 2 and 3, the nearest",
         1,
         {{2, 6.f}, {3, 4.f}, {1, 3.f}},
         50.f,
         Stance::Standing,
         false,
         false,
         "2"},
        {"2 fights 1 and 3", 2, {{2, 3.f}, {1, 6.f}, {3, 5.f}}, 50.f, Stance::Standing, false, false, "3"},
        {"3 fights all but 3", 3, {{3, 2.f}, {2, 7.f}}, 50.f, Stance::Standing, false, false, "2"},
        {"the first of equals wins", 3, {{1, 7.f}, {2, 7.f}}, 50.f, Stance::Standing, false, false, "1"},
        {"another faction fights no agent",
         4,
         {{1, 3.f}, {2, 3.f}},
         50.f,
         Stance::Standing,
         false,
         false,
         ""},
        {"beyond the reach", 2, {{1, 30.f}}, 50.f, Stance::Standing, false, false, ""},
        {"the player nearer than the agent", 2, {{1, 12.f}}, 10.f, Stance::Standing, false, false, "player"},
        {"a nearer agent wins over the player", 2, {{1, 8.f}}, 10.f, Stance::Standing, false, false, "1"},
        {"faction 1 never gets the player", 1, {}, 5.f, Stance::Standing, false, false, ""},
        {"unless it hunts", 1, {{2, 3.f}}, 20.f, Stance::Standing, false, true, "player"},
        {"crouching: 30 x 0.4 = 12 reaches 10",
         2,
         {{1, 25.f}},
         10.f,
         Stance::Crouched,
         false,
         false,
         "player"},
        {"crouching: 11.9 is within 12", 2, {}, 11.9f, Stance::Crouched, false, false, "player"},
        {"crouching: 12.5 is not", 2, {}, 12.5f, Stance::Crouched, false, false, ""},
        {"prone: 30 x 0.4 x 0.75 = 9 misses 10", 2, {{1, 25.f}}, 10.f, Stance::Prone, false, false, "1"},
        {"prone but heard: the whole reach", 2, {{1, 25.f}}, 10.f, Stance::Prone, true, false, "player"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Walks a copy of the list, so the loop stays valid even if destroying an agent changes
        // the registry's own list.
        for (const Ref<NpcAgent>& listed :
             std::vector<Ref<NpcAgent>>(registry->Npcs.begin(), registry->Npcs.end())) {
            world.destroy(listed->object());
        }
        frames(1);
        // Each case has to start from an empty list, or agents of the previous case could be
        // picked as targets.
        registry->Npcs.clear();
        TestAgent& asker = agentAt("Asker", c.faction, 0.f);
        asker.heardPlayer = c.heard;
        asker.huntPlayer = c.hunting;
        std::vector<TestAgent*> others;
        others.reserve(c.others.size());
        for (std::size_t i = 0; i < c.others.size(); ++i) {
            // The names count from 1, so the "expected" column can name an agent by its place in
            // the row. Order matters too: for two agents at distance 7 the first one listed is
            // expected.
            others.push_back(&agentAt(std::to_string(i + 1), c.others[i].faction, c.others[i].x));
        }
        player->transform().setPosition({c.playerX, 0.f, 0.f});
        walker->stance = c.stance;
        // A target no query would choose, together with a position of -1 on each axis, makes "left
        // alone" distinguishable from "cleared" and from "set".
        ObjectRef marker = world.createObject("Unchanged");
        asker.target = marker;
        asker.lastVisibleTargetPosition = {-1.f, -1.f, -1.f};

        // The query's result is read from the asker's fields afterwards: target,
        // TargetAIComponent, targetEyeHeight and lastVisibleTargetPosition.
        registry->FindClosestTarget(asker.object(), asker, asker.transform().position(), 30.f, c.faction);

        // Converted to a string so that the comparison below is by content and not by pointer.
        const std::string expected = c.expected;
        if (expected.empty()) {
            EXPECT_EQ(asker.target, marker);
            EXPECT_EQ(asker.lastVisibleTargetPosition, (Vector3{-1.f, -1.f, -1.f}));
        } else if (expected == "player") {
            EXPECT_EQ(asker.target, player);
            // The player is not an agent, so a player target has to leave the agent reference
            // empty. Its eye height comes from the walker's capsule, a quarter of the height,
            // which is why it is computed here and not fixed.
            EXPECT_FALSE(asker.TargetAIComponent);
            EXPECT_FLOAT_EQ(asker.targetEyeHeight, 0.25f * walker->capsuleHeight());
        } else {
            // Turns the name back into an index: "2" becomes others[1]. at() throws if a row names
            // an agent it does not have.
            const TestAgent& chosen = *others.at(std::stoul(expected) - 1);
            EXPECT_EQ(asker.target, chosen.object());
            EXPECT_EQ(asker.TargetAIComponent.get(), &chosen);
            EXPECT_FLOAT_EQ(asker.targetEyeHeight, 0.5f);
            EXPECT_EQ(asker.lastVisibleTargetPosition, chosen.transform().position() + Vector3::up() * 0.5f);
        }
        world.destroy(marker);
    }
    EXPECT_EQ(errors(), 0u);
}

TEST_F(NpcRegistryTest, TheListKeepsEachAgentOnceAndMoveOrdersReachTheAgentsGiven) {
    TestAgent& a = agentAt("A", 1, 0.f);
    TestAgent& b = agentAt("B", 1, 1.f);
    // Adds an agent that is already listed; the count stays at 2, one each for A and B.
    registry->addAgent(a.refAs<NpcAgent>());
    EXPECT_EQ(registry->Npcs.count(), 2);

    // Only B gets a voice and reply clips. A has none and must still take the order without a
    // reply.
    b.vocalFx = b.gameObject().addComponent<AudioSource>();
    // Keeps the source from playing by itself, which would add to the count of played clips
    // checked below.
    b.vocalFx->playOnAwake = false;
    b.moveToFx1 = AudioClipRef("On my way");
    b.moveToFx2 = AudioClipRef("Moving");
    // One call sends the same destination and pace to each agent passed in.
    registry->MoveNpcs({a.refAs<NpcAgent>(), b.refAs<NpcAgent>()}, {7.f, 0.f, 0.f}, true);
    EXPECT_THAT(a.calls, ElementsAre("GoToPosition 7 run"));
    EXPECT_THAT(b.calls, ElementsAre("GoToPosition 7 run"));
    frames(1);
    // An ASSERT, because the next line reads element 0 and must not run on an empty list. Either
    // clip is accepted there, so the test does not depend on which reply is picked.
    ASSERT_EQ(heard->played().size(), 1u) << "one reply, from the agent that has one";
    EXPECT_TRUE(heard->played()[0].clip == "On my way" || heard->played()[0].clip == "Moving");

    registry->removeAgent(a.refAs<NpcAgent>());
    EXPECT_FALSE(registry->listed(a.refAs<NpcAgent>()));
    EXPECT_TRUE(registry->listed(b.refAs<NpcAgent>()));
}

TEST_F(NpcRegistryTest, WaypointGroupsFindTheFirstOccurrence) {
    ObjectRef a = world.createObject("A");
    ObjectRef b = world.createObject("B");
    WaypointGroup& group = *world.createObject("Route")->addComponent<WaypointGroup>();
    // A stands at 0 and again at 3, and the search gives 0. Slot 1 is empty, yet looking up an
    // empty reference gives -1 and not 1, so an unset waypoint is never taken for a match.
    group.wayPoints = {a, ObjectRef(), b, a};
    EXPECT_EQ(group.indexOf(a), 0);
    EXPECT_EQ(group.indexOf(b), 2);
    EXPECT_EQ(group.indexOf(ObjectRef()), -1);
}

// Adds one agent of faction 2 with the parts a hit passes through: a damage handler on the agent
// itself, an animator on a child and a body part on another child.
class AgentDamageTest : public NpcRegistryTest {
  protected:
    // agentAt may be called in the initializer because the base fixture, with its world, player
    // and registry, is complete by then. The reference has to be bound there and cannot be set
    // later.
    AgentDamageTest() : npc(agentAt("Soldier", 2, 0.f)) {
        ObjectRef model = world.createObject("Model", npc.object());
        animator = model->addComponent<Animator>();
        animator->parameters.push_back({"animjurk", AnimatorParameterType::Int, 0.f});
        // The parameter list was filled in by hand just above, so the rebuild has to come after
        // it.
        animator->rebuild();
        handler = npc.gameObject().addComponent<CharacterDamage>();
        // The death test reads the agent after it has died, so the body has to outlast the kill.
        handler->bodyLifetime = -1.f;
        ObjectRef head = world.createObject("Head", npc.object());
        part = head->addComponent<BodyPartDamage>();
    }

    TestAgent& npc;
    Ref<Animator> animator;
    Ref<CharacterDamage> handler;
    Ref<BodyPartDamage> part;
};

// Two hits overlap here: the first at 0.1 s, the second at 0.4 s. By 0.6 s the pause is over
// although the second hit is only 0.2 s old, so a new hit does not extend a pause that is running.
TEST_F(AgentDamageTest, EachHitStartsAHitPauseThatTheFirstDueRestoreEnds) {
    frames(1);  // t = 0.1
    handler->Damage(10.f);
    EXPECT_EQ(animator->getInteger("animjurk"), 1);
    EXPECT_THAT(npc.calls, ElementsAre("stopzombieanim"));
    EXPECT_DOUBLE_EQ(npc.attackedTime, engine.clock().time());
    frames(3);  // t = 0.4: a second hit 0.3 s after the first
    handler->Damage(10.f);
    // The second hit overwrites the time of the first.
    EXPECT_DOUBLE_EQ(npc.attackedTime, engine.clock().time());
    frames(2);  // t = 0.6: the first restore is due
    EXPECT_EQ(animator->getInteger("animjurk"), 0);
    // Two stops but a single resume: the restore that came due belongs to the first hit, and
    // nothing has resumed for the second one yet.
    EXPECT_THAT(npc.calls, ElementsAre("stopzombieanim", "stopzombieanim", "againrunzombieanim"));
    EXPECT_EQ(errors(), 0u);
}

// Separates two results of a hard hit: damaged marks that the agent took notice, and target
// changes only if the attacker is one it may turn on. A comrade, or the player with friendly fire
// ignored, sets damaged but leaves the target alone.
TEST_F(AgentDamageTest, AHardHitTurnsTheAgentOnItsAttackerOnce) {
    TestAgent& friendly = agentAt("Friend", 1, 5.f);
    TestAgent& comrade = agentAt("Comrade", 2, 6.f);
    struct Case {
        const char* name;
        float hitPointsBefore;
        ObjectRef attacker;
        bool explosion;
        bool hunting;
        bool ignoreFriendlyFire;
        ObjectRef expectedTarget;  // empty: unchanged
        bool damaged;
    };
    // Each row deals 1 point. Starting from 65 leaves 64 and does not turn the agent, while
    // starting from 64 does, so the limit of 65 is held against the points before the hit.
    const Case cases[] = {
        {"not hard enough yet: 65 of 100", 65.f, player, false, false, false, {}, false},
        {"the player below 65", 64.f, player, false, false, false, player, true},
        {"friendly fire ignored", 64.f, player, false, false, true, {}, true},
        {"an agent of another faction", 64.f, friendly.object(), false, false, false, friendly.object(),
         true},
        {"an agent of its own faction", 64.f, comrade.object(), false, false, false, {}, true},
        {"an explosion", 64.f, player, true, false, false, {}, false},
        {"no attacker", 64.f, {}, false, false, false, {}, false},
        {"a hunting agent", 64.f, player, false, true, false, {}, false},
    };
    ObjectRef marker = world.createObject("Unchanged");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // State is put back for each row, so neither an earlier turn nor the points lost to
        // earlier hits can decide a later row.
        npc.damaged = false;
        npc.playerAttacked = false;
        npc.target = marker;
        npc.TargetAIComponent = {};
        npc.huntPlayer = c.hunting;
        npc.ignoreFriendlyFire = c.ignoreFriendlyFire;
        handler->hitPoints = c.hitPointsBefore;
        handler->hit(DamageHit{1.f, c.attacker, c.explosion});
        // An empty expectation stands for the marker, meaning the hit did not touch the target.
        EXPECT_EQ(npc.target, c.expectedTarget ? c.expectedTarget : marker);
        EXPECT_EQ(npc.damaged, c.damaged);
        // Follows the expected target and not the attacker: in the friendly fire row the player
        // does the hitting, yet the flag stays false.
        EXPECT_EQ(npc.playerAttacked, c.expectedTarget == player);
        if (c.expectedTarget == friendly.object()) {
            EXPECT_EQ(npc.TargetAIComponent.get(), &friendly);
            EXPECT_FLOAT_EQ(npc.targetEyeHeight, 0.5f);
        }
        if (c.expectedTarget == player) {
            EXPECT_FLOAT_EQ(npc.targetEyeHeight, 0.25f * walker->capsuleHeight());
        }
    }
    // Once turned, a later hard hit by someone else changes nothing.
    npc.damaged = true;
    npc.target = marker;
    handler->hit(DamageHit{1.f, player, false});
    EXPECT_EQ(npc.target, marker);
}

TEST_F(AgentDamageTest, ThePlayersHitOnABodyPartNamesThePlayer) {
    player->setTag("Player");
    // Below the limit of 65, so this one hit is enough to turn the agent.
    handler->hitPoints = 60.f;
    // The call carries only an amount and lands on the head, a child object. The checks below show
    // that it reaches the agent with the player as attacker.
    part->PlayerHit(5.f);
    EXPECT_EQ(npc.target, player);
    EXPECT_TRUE(npc.playerAttacked);
}

TEST_F(AgentDamageTest, DeathTakesTheAgentOutOfTheRegistryAndEndsItsLife) {
    npc.startRoutine<&TestAgent::Life>();
    frames(2);
    const int steps = npc.routineSteps;
    // Without this check the later comparison would also pass for a routine that never ran.
    EXPECT_GT(steps, 0);
    handler->Damage(100.f);
    EXPECT_TRUE(handler->dead());
    // Checked before another frame runs: the agent leaves the list and is disabled within the
    // Damage call.
    EXPECT_FALSE(registry->listed(npc.refAs<NpcAgent>()));
    EXPECT_FALSE(npc.enabled());
    // A routine still alive would add a step in each of these frames.
    frames(3);
    EXPECT_EQ(npc.routineSteps, steps);
    EXPECT_EQ(errors(), 0u);
}

// The spawner: copies of its template at its spawn points in turn, set up as its own and started, at most
// maxActive alive, refilled when one dies.
TEST_F(NpcRegistryTest, TheSpawnerSetsItsAgentsUpKeepsThemListedAndLosesThemOnDeath) {
    ObjectRef original = world.createObject("Zombie");
    original->transform().setPosition({0.f, -50.f, 0.f});
    // The template has its own agent and damage handler, and the bodyLifetime set on it is meant
    // to carry over to its copies.
    original->addComponent<TestAgent>();
    original->addComponent<CharacterDamage>()->bodyLifetime = -1.f;
    ObjectRef routeObject = world.createObject("Route");
    const Ref<WaypointGroup> group = routeObject->addComponent<WaypointGroup>();
    ObjectRef spawnerObject = world.createObject("Spawner");
    // Kept inactive while its fields are filled in, so it does not start with half its settings.
    // It is activated only after the last one.
    spawnerObject->setActive(false);
    NPCSpawner& spawner = *spawnerObject->addComponent<NPCSpawner>();
    spawner.npcPrefab = original;
    for (const float x : {3.f, 7.f}) {
        ObjectRef point = world.createObject("Point", spawnerObject);
        point->transform().setPosition({x, 0.f, 0.f});
        spawner.spawnPoints.push_back(point);
    }
    spawner.spawnInterval = 0.5f;
    spawner.maxActive = 2;
    // Two agents fill maxActive and leave one for a refill; after that the spawner has nothing
    // left to give.
    spawner.totalSpawns = 3;
    spawner.huntPlayer = true;
    spawner.waypointGroup = group;
    spawner.firstWaypoint = 2;
    spawnerObject->setActive(true);
    // Three intervals of 0.5 s pass, enough time for a third agent, so a count of 2 shows that the
    // cap holds.
    frames(15);  // 1.5 s

    ASSERT_EQ(spawner.NPCs.count(), 2) << "no more than maxActive";
    for (int i = 0; i < 2; ++i) {
        SCOPED_TRACE(i);
        // The cast to a reference throws if the copy is not a TestAgent, so a wrong type cannot
        // slip through.
        auto& agent = dynamic_cast<TestAgent&>(*spawner.NPCs[i]);
        EXPECT_EQ(agent.gameObject().name(), "Zombie(Clone)");
        EXPECT_TRUE(agent.spawned);
        EXPECT_TRUE(agent.huntPlayer);
        EXPECT_EQ(agent.spawner.get(), &spawner);
        EXPECT_EQ(agent.route, group);
        const std::string at = std::to_string(i == 0 ? 3 : 7);
        // The order of calls is part of the check: the route is set before the agent is started,
        // and the move order comes last. Its x is that of the agent's own spawn point, 3 for the
        // first and 7 for the second, which shows the points are used in turn.
        EXPECT_THAT(agent.calls, ElementsAre("setRoute 2", "startSpawnNPC", "GoToPosition " + at + " run"));
    }
    // Held as its own reference, because NPCs[0] names another agent once this one has been
    // removed.
    const Ref<NpcAgent> first = spawner.NPCs[0];
    first->gameObject().getComponent<CharacterDamage>()->Damage(500.f);
    EXPECT_EQ(spawner.NPCs.count(), 1);
    // One second is two spawn intervals, time enough for the refill.
    frames(10);
    EXPECT_EQ(spawner.NPCs.count(), 2) << "refilled";
    EXPECT_EQ(spawner.spawnedCount, 3);
    spawner.NPCs[0]->gameObject().getComponent<CharacterDamage>()->Damage(500.f);
    frames(10);
    // Here the same wait brings no refill: spawnedCount has reached totalSpawns, so the cap on
    // living agents no longer matters.
    EXPECT_EQ(spawner.NPCs.count(), 1) << "its three are spent";
    EXPECT_EQ(errors(), 0u);
}

TEST_F(NpcRegistryTest, AMoveTriggerSendsItsLivingAgentsOnceWhenThePlayerEnters) {
    TestAgent& a = agentAt("A", 1, 2.f);
    TestAgent& b = agentAt("B", 1, 4.f);
    TestAgent& dead = agentAt("Dead", 1, 6.f);
    // Death leaves an agent disabled, as the death test shows, so disabling it is enough to play a
    // dead one.
    dead.setEnabled(false);
    // Set beforehand so that the check below proves the order clears it.
    a.cancelRotate = true;
    ObjectRef destination = world.createObject("Destination");
    destination->transform().setPosition({9.f, 0.f, 0.f});
    ObjectRef lookAt = world.createObject("Look");
    lookAt->transform().setPosition({-5.f, 0.f, 0.f});
    ObjectRef zone = world.createObject("Zone");
    MoveTrigger& trigger = *zone->addComponent<MoveTrigger>();
    // The disabled agent and the empty reference are in the list on purpose: both have to be
    // passed over without stopping the orders to the others.
    trigger.npcs = {a.object(), b.object(), dead.object(), ObjectRef()};
    trigger.destination = destination;
    trigger.runToPos = false;
    trigger.lookAt = lookAt;
    trigger.followOnUse = MoveTrigger::SetTrue;
    trigger.leadPlayer = MoveTrigger::SetTrue;

    // A refused entry must not use up the trigger either; the player's entry on the next call
    // still works.
    trigger.onTriggerEnter(a.object()->getComponent<TestAgent>());  // not the player
    EXPECT_TRUE(a.calls.empty());
    trigger.onTriggerEnter(player->getComponent<CapsuleCollider>());
    for (TestAgent* agent : {&a, &b}) {
        EXPECT_THAT(agent->calls, ElementsAre("GoToPosition 9 walk", "startRotateTowards -5"));
        EXPECT_FALSE(agent->cancelRotate);
        EXPECT_TRUE(agent->followOnUse);
        EXPECT_TRUE(agent->leadPlayer);
        EXPECT_FALSE(agent->followed);
    }
    EXPECT_TRUE(dead.calls.empty());
    // A second round of orders would bring A to four calls.
    trigger.onTriggerEnter(player->getComponent<CapsuleCollider>());
    EXPECT_EQ(a.calls.size(), 2u) << "once";
    EXPECT_EQ(errors(), 0u);
}

}  // namespace
}  // namespace salvo::testing
