// The wave spawner: when enemies come in under the cap, the wave events, counting reported deaths, moving
// through the waves of create mode, and spawning without end.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "engine/events/DesignerEvent.h"
#include "engine/runtime/Engine.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/TypeBuilder.h"
#include "engine/scene/World.h"
#include "game/mission/KillListener.h"
#include "game/mission/Spawner.h"
#include "kits/tacticalai/EnemyHealth.h"
#include "tests/game/GameTestSupport.h"

namespace salvo::testing {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

// The level controller as the spawner sees it: it only counts kills.
class KillCounter : public Behaviour, public KillListener {
  public:
    int kills = 0;
    void UpdateKills() { ++kills; }
    // Forwards to the registered operation, so a kill reported through either route lands in the
    // same count.
    void enemyKilled() override { UpdateKills(); }
    static void describe(TypeBuilder<KillCounter>& type) {
        type.operation<&KillCounter::UpdateKills>("UpdateKills");
    }
};

// The far end of the spawner's events.
class EventNotes : public Behaviour {
  public:
    std::vector<std::string> notes;
    // Each event is wired with its own name as the argument, so the list shows which events fired
    // and in what order.
    void Note(std::string name) { notes.push_back(std::move(name)); }
    static void describe(TypeBuilder<EventNotes>& type) { type.operation<&EventNotes::Note>("Note"); }
};

// Leaves the level object inactive, so derived fixtures and tests can fill in the spawner's fields
// before begin() switches it on. From then on times are counted in seconds of the scaled clock
// after the first frame, and kill() reports deaths directly.
class SpawnerTest : public ::testing::Test {
  protected:
    SpawnerTest() : engine(quietSettings()) {
        engine.types().add<Spawner>("Spawner");
        engine.types().add<KillCounter>("GamePlay");
        engine.types().add<EventNotes>("EventNotes");
        engine.types().add<EnemyHealth>("EnemyHealth");
        controller = &*world.createObject("GamePlay")->addComponent<KillCounter>();
        events = &*world.createObject("Events")->addComponent<EventNotes>();
        engine.setTraceObserver([this](const TraceEvent& e) {
            // Spawn times are taken relative to startTime, which begin() sets after the first
            // frame; a spawn within that frame would be measured from 0 instead.
            if (e.kind == "spawner.spawn") {
                spawnTimes.push_back(e.time - startTime);
            }
        });
        level = world.createObject("Level");
        level->setActive(false);
        spawner = &*level->addComponent<Spawner>();
        wire(spawner->WaveStarts, "WaveStarts");
        wire(spawner->WaveComplete, "WaveComplete");
        wire(spawner->AllWaveComplete, "AllWaveComplete");
    }
    void TearDown() override { printLogIfFailed(engine); }
    void wire(DesignerEvent& event, const std::string& name) {
        const TypeInfo* type = engine.types().find<EventNotes>();
        event.add(EventCall{events->object(), type, type->operation("Note"), Value(name)});
    }
    // Activates the level object; its first frame is the spawner's start.
    void begin() {
        level->setActive(true);
        engine.step();
        startTime = engine.clock().time();
    }
    // Steps until the given seconds after the first frame have passed.
    void runUntil(double seconds) {
        // The small margin stops rounding from costing an extra step: at 2.9999999999 s a wait for
        // 3 s is over.
        while (engine.clock().time() - startTime < seconds - 1e-9) {
            engine.step();
        }
    }
    void runFor(double seconds) { runUntil(engine.clock().time() - startTime + seconds); }
    ObjectRef enemy(const std::string& name, bool active) {
        ObjectRef object = world.createObject(name);
        object->setActive(active);
        return object;
    }
    // Reports the death to the spawner without touching the object, which is why killed targets
    // still count as activeSelf below.
    void kill(const ObjectRef& target) { spawner->UnRegisterSpawnTarget(target); }
    void killAllActive() {
        const List<ObjectRef> alive = spawner->activeTargets();
        for (const ObjectRef& target : alive) {
            kill(target);
        }
    }
    std::size_t errors() { return engine.log().count(LogLevel::Error); }

    Engine engine;
    World& world = engine.world();
    KillCounter* controller = nullptr;
    EventNotes* events = nullptr;
    ObjectRef level;
    Spawner* spawner = nullptr;
    double startTime = 0.0;
    std::vector<double> spawnTimes;
};

// Four pre-placed enemies, two alive at once, a start delay of 3 and a spawn delay of 5.
class ActivateModeTest : public SpawnerTest {
  protected:
    ActivateModeTest() {
        for (int i = 0; i < 4; ++i) {
            targets.push_back(enemy("Enemy" + std::to_string(i), false));
        }
        spawner->Targets = targets;
        spawner->totalspawn = 99;  // replaced by the number of targets when enabled
        spawner->maxActiveNpcs = 2;
        spawner->spawnstartdelay = 3;
        spawner->spawndelay = 5;
    }
    List<ObjectRef> targets;
};

TEST_F(ActivateModeTest, BringsTargetsInOrderUnderTheCapAndClearsTheWaveOnTheLastDeath) {
    begin();
    EXPECT_EQ(spawner->totalspawn, 4);
    runUntil(2.9);
    EXPECT_THAT(spawnTimes, IsEmpty());
    EXPECT_THAT(events->notes, IsEmpty());
    runUntil(20.0);
    kill(targets[0]);
    runUntil(40.0);
    kill(targets[1]);
    runUntil(60.0);

    ASSERT_EQ(spawnTimes.size(), 4u);
    // 3 is the start delay and 8 adds the spawn delay of 5. Two are then alive, so the cap holds
    // the rest back until the kills at 20 and 40 free a place, each filled 5 s later.
    const double expected[] = {3.0, 8.0, 25.0, 45.0};
    for (std::size_t i = 0; i < 4; ++i) {
        EXPECT_NEAR(spawnTimes[i], expected[i], 0.05) << "target " << i;
        EXPECT_TRUE(targets[i]->activeSelf());
    }
    EXPECT_THAT(spawner->activeTargets(), ElementsAre(targets[2], targets[3]));
    EXPECT_THAT(events->notes, ElementsAre("WaveStarts"));

    kill(targets[2]);
    EXPECT_THAT(events->notes, ElementsAre("WaveStarts"));
    kill(targets[3]);
    EXPECT_THAT(events->notes, ElementsAre("WaveStarts", "WaveComplete"));
    EXPECT_EQ(controller->kills, 4);
    EXPECT_EQ(spawner->waveNumber(), 1);
    // Six more spawn delays in which nothing new may appear.
    runFor(30.0);
    EXPECT_EQ(spawnTimes.size(), 4u);
    EXPECT_THAT(events->notes, ElementsAre("WaveStarts", "WaveComplete"));
    EXPECT_EQ(errors(), 0u);
}

TEST_F(ActivateModeTest, ASecondReportOfTheSameDeathAndAStrangersDeathCountNothing) {
    begin();
    // Targets 0 and 1 came in at 3 and 8 s; the cap of two keeps 2 and 3 out.
    runUntil(8.5);
    kill(targets[0]);
    kill(targets[0]);
    kill(targets[3]);  // not spawned yet
    kill(enemy("Stranger", true));
    EXPECT_EQ(controller->kills, 1);
    EXPECT_THAT(spawner->activeTargets(), ElementsAre(targets[1]));
}

TEST_F(ActivateModeTest, ADeathWhileEnemiesWaitToSpawnCountsButDoesNotClearTheWave) {
    begin();
    // One target has been in since 3 s and the next is due at 8 s.
    runUntil(4.0);
    kill(targets[0]);  // the active list is empty, three targets are still to come
    EXPECT_EQ(controller->kills, 1);
    EXPECT_THAT(spawner->activeTargets(), IsEmpty());
    EXPECT_THAT(events->notes, ElementsAre("WaveStarts"));
    runUntil(9.0);
    EXPECT_THAT(spawner->activeTargets(), ElementsAre(targets[1]));
}

TEST_F(ActivateModeTest, StandsStillWhileTheGameIsPaused) {
    begin();
    engine.clock().setTimeScale(0.0);
    // Counts steps because the clock's time stands still at scale 0, so runUntil() would never
    // return.
    for (int i = 0; i < 600; ++i) {
        engine.step();
    }
    EXPECT_THAT(spawnTimes, IsEmpty());
    EXPECT_THAT(events->notes, IsEmpty());
    engine.clock().setTimeScale(1.0);
    // The full start delay is still to run after the pause, so 3.1 s brings in exactly one.
    runFor(3.1);
    EXPECT_EQ(spawnTimes.size(), 1u);
}

TEST_F(ActivateModeTest, AKitsDeathReportWithNoLevelControllerIsOneLineAndTheBodyStillGoes) {
    controller->gameObject().setActive(false);  // before the spawner's start looks for it
    EnemyHealth& health = *targets[0]->addComponent<EnemyHealth>();
    // Short enough to see the body go within the 1.1 s run at the end, although the report threw.
    health.bodyLifetime = 1.f;
    begin();
    runUntil(3.5);
    ASSERT_THAT(spawner->activeTargets(), ElementsAre(targets[0]));

    // The damage kills the target, and the death reaches the spawner by way of the health
    // component, not through kill().
    targets[0]->sendMessage("Damage", Value(100.f));
    EXPECT_EQ(errors(), 1u);
    EXPECT_TRUE(engine.log().contains(LogLevel::Error,
                                      "MissingReference in Spawner.call UnRegisterSpawnTarget on 'Level': "
                                      "'game' is not set or was destroyed"));
    EXPECT_THAT(spawner->activeTargets(), IsEmpty());  // unregistered before the count failed
    runFor(1.1);
    EXPECT_FALSE(targets[0]) << "the throw stayed in the report; the body is still removed";
}

class CreateModeTest : public SpawnerTest {
  protected:
    CreateModeTest() {
        spawner->instantiateTerrorists = true;
        // In create mode these are templates to copy, not enemies to switch on, so two of them can
        // feed a wave of four.
        spawner->Targets = {enemy("Soldier", true), enemy("Zombie", true)};
        for (int i = 0; i < 3; ++i) {
            ObjectRef point = enemy("Point" + std::to_string(i), true);
            point->transform().setPosition({10.f * static_cast<float>(i), 0.f, 5.f});
            // Turned so that a copy which took over the point's rotation would have w = 0.71, not
            // the 1 the test expects.
            point->transform().setEulerAngles({0.f, 90.f, 0.f});
            spawner->SpawnPoints.push_back(point);
        }
        spawner->spawnstartdelay = 1;
        spawner->spawndelay = 1;
        spawner->totalspawn = 2;
        spawner->maxActiveNpcs = 2;
    }
    // Waits until the wave has brought in all it has, then kills everything alive.
    void clearWave(int size) {
        // With both delays at 1 s a wave of 3 gets 3 x 2 + 3 = 9 s, ample time for three spawns.
        // The cap must be at least the wave's size, or fewer are alive at the check.
        runFor(static_cast<double>(size) * 2.0 + 3.0);
        ASSERT_EQ(spawner->activeTargets().count(), size);
        killAllActive();
    }
};

TEST_F(CreateModeTest, ThreeWavesEachClearedThenAllWavesComplete) {
    // The first wave takes its size from the fixture's fields, so two entries make three waves, of
    // 2, 3 and 4 enemies.
    spawner->waves = {Waves{{}, 3, 3, 0.f}, Waves{{}, 4, 4, 0.f}};
    begin();
    clearWave(2);
    EXPECT_THAT(events->notes, ElementsAre("WaveStarts", "WaveComplete"));
    EXPECT_EQ(spawner->totalspawn, 3);
    EXPECT_EQ(spawner->maxActiveNpcs, 3);
    clearWave(3);
    EXPECT_THAT(events->notes, ElementsAre("WaveStarts", "WaveComplete", "WaveComplete"));
    clearWave(4);
    // WaveStarts stays at one entry for all three waves, and AllWaveComplete comes after the last
    // WaveComplete.
    EXPECT_THAT(events->notes,
                ElementsAre("WaveStarts", "WaveComplete", "WaveComplete", "WaveComplete", "AllWaveComplete"));
    EXPECT_EQ(controller->kills, 9);
    EXPECT_EQ(spawner->waveNumber(), 3);
    runFor(20.0);
    EXPECT_EQ(spawnTimes.size(), 9u);
    EXPECT_EQ(errors(), 0u);
}

TEST_F(CreateModeTest, CopiesATemplateAtASpawnPointWithNoRotation) {
    begin();
    // Between the spawns due at 1 and 2 s, so exactly one copy is alive.
    runUntil(1.5);
    ASSERT_EQ(spawner->activeTargets().count(), 1);
    const ObjectRef copy = spawner->activeTargets()[0];
    EXPECT_TRUE(copy->name() == "Soldier(Clone)" || copy->name() == "Zombie(Clone)") << copy->name();
    const Vector3 at = copy->transform().position();
    bool onAPoint = false;
    for (const ObjectRef& point : spawner->SpawnPoints) {
        onAPoint = onAPoint || Vector3::distance(at, point->transform().position()) < 1e-4f;
    }
    EXPECT_TRUE(onAPoint);
    const Quaternion r = copy->transform().rotation();
    EXPECT_FLOAT_EQ(r.w, 1.f);
}

TEST_F(CreateModeTest, InfiniteSpawningCountsKillsButNeverClearsAWave) {
    spawner->infiniteSpawn = true;
    // With room for one, each round's kill is what allows the next spawn within its 2.5 s.
    spawner->maxActiveNpcs = 1;
    begin();
    for (int i = 0; i < 5; ++i) {
        runFor(2.5);
        ASSERT_EQ(spawner->activeTargets().count(), 1) << "round " << i;
        killAllActive();
    }
    EXPECT_EQ(controller->kills, 5);
    EXPECT_EQ(spawner->spawnedamount(), 5);  // past the wave's size of 2
    EXPECT_THAT(events->notes, ElementsAre("WaveStarts"));
}

TEST_F(ActivateModeTest, InfiniteSpawningStopsWhenNoTargetIsLeftToActivate) {
    spawner->infiniteSpawn = true;
    // Above the number of targets, so it is running out of them that ends the spawning: they come
    // in at 3, 8, 13 and 18 s, well before 40.
    spawner->maxActiveNpcs = 10;
    begin();
    runUntil(40.0);
    EXPECT_EQ(spawnTimes.size(), 4u);
    killAllActive();
    EXPECT_EQ(controller->kills, 4);
    EXPECT_THAT(events->notes, ElementsAre("WaveStarts"));
    EXPECT_EQ(errors(), 0u);
}

}  // namespace
}  // namespace salvo::testing
