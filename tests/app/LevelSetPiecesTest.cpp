// The shipped wave scenes' set pieces, played the way a designer checks them on the built content, stepped
// at 1/60 s: a grenade that bounces off the floor before its fuse blows it; the fuel depot's barricade
// (level index 6 in GamePlay_1), which the player's pistol opens on its ninth hit, or one grenade at once,
// so that the two guards behind it can be shot and walk out to the player; the convoy ambush that opens
// level index 4 (GamePlay_2), whose rocket starts play 5 s after it strikes; and the companion of level
// index 2 (GamePlay_3), who follows the player once told to.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "engine/content/SceneManager.h"
#include "engine/navigation/NavigationSystem.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/runtime/Engine.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Transform.h"
#include "engine/scene/World.h"
#include "engine/store/PreferenceStore.h"
#include "engine/ui/Button.h"
#include "game/GameSetup.h"
#include "game/ai/AI.h"
#include "game/combat/BarrierDestroyer.h"
#include "game/level/GameManager.h"
#include "game/level/GamePlay.h"
#include "kits/npc/CharacterDamage.h"
#include "kits/player/GrenadeThrower.h"
#include "kits/player/PlayerHealth.h"
#include "kits/player/WeaponBehaviour.h"
#include "kits/player/WeaponsManager.h"

namespace salvo::testing {
namespace {

class LevelSetPiecesTest : public ::testing::Test {
  protected:
    static EngineSettings settings() {
        EngineSettings s;
        s.echoLog = false;
        return s;
    }
    LevelSetPiecesTest() : engine(settings()) {
        GameManager::resetForTests();
        setUpEngine(engine);
        GameManager::Mode = 1;
    }
    ~LevelSetPiecesTest() override { GameManager::resetForTests(); }
    void TearDown() override {
        for (const LogLine& line : engine.log().lines()) {
            EXPECT_NE(line.level, LogLevel::Error) << line.text;
        }
    }

    void load(const std::string& scene, int level) {
        engine.store().setInt("SelectedLevel", level);
        ASSERT_TRUE(engine.scenes().loadSceneNow(scene));
        play = engine.world().findObjectOfType<GamePlay>();
        ASSERT_TRUE(play);
        engine.step();
    }
    void frames(int count) {
        for (int i = 0; i < count; ++i) {
            engine.step();
        }
    }
    ObjectRef find(const std::string& name) { return engine.world().find(name); }
    // The player's grenade thrower, inactive but for a throw.
    Ref<GrenadeThrower> grenadeThrower() {
        const ObjectRef camera = find("Main Camera");
        for (int i = 0; camera && i < camera->childCount(); ++i) {
            if (const ObjectRef child = camera->child(i); child->name() == "Grenade Thrower") {
                return child->getComponent<GrenadeThrower>();
            }
        }
        return {};
    }

    // One aimed pull of the gun in the player's hand from `from` at `at`, then half a second for the next.
    bool shoot(Vector3 from, Vector3 at) {
        WeaponBehaviour& gun = *find("Pistol")->getComponent<WeaponBehaviour>();
        WeaponBehaviour::Trigger trigger;
        trigger.held = trigger.pressed = trigger.aiming = true;
        trigger.origin = from;
        trigger.direction = (at - from).normalized();
        trigger.shooter = find("Player").get();
        const bool fired = gun.pull(trigger);
        frames(30);
        return fired;
    }

    Engine engine;
    Ref<GamePlay> play;
};

TEST_F(LevelSetPiecesTest, AThrownGrenadeBouncesOffTheFloorBeforeItsFuseBlowsIt) {
    load("GamePlay_1", 0);
    const Ref<GrenadeThrower> thrower = grenadeThrower();
    ASSERT_TRUE(thrower);
    thrower->gameObject().setActive(true);
    thrower->throwstuff();

    // The grenade's height over the floor from its launch until the fuse blows it: the lowest point of
    // its first fall, where it turns up again, and the most it rises over that afterwards.
    bool launched = false;
    bool falling = false;
    float previous = 0.f;
    float lowest = -1.f;
    float risen = 0.f;
    for (int frame = 0; frame < 60 * 5; ++frame) {
        engine.step();
        const ObjectRef grenade = find("Grenade(Clone)");
        if (!grenade) {
            if (launched) {
                break;
            }
            continue;
        }
        const float height = grenade->transform().position().y;
        if (launched) {
            falling = falling || height < previous;
            if (falling && lowest < 0.f && height > previous) {
                lowest = previous;
            }
            if (lowest >= 0.f) {
                risen = std::max(risen, height - lowest);
            }
        }
        launched = true;
        previous = height;
    }
    ASSERT_TRUE(launched);
    EXPECT_GE(lowest, 0.f);
    EXPECT_LT(lowest, 0.15f) << "it came down on the floor";
    EXPECT_GT(risen, 0.1f) << "and rose off it again before it blew";
    EXPECT_FALSE(find("Grenade(Clone)")) << "the fuse blew it";
}

class BarricadeTest : public LevelSetPiecesTest {
  protected:
    void SetUp() override {
        load("GamePlay_1", 6);
        barrier = find("Barrier")->getComponent<BarrierDestroyer>();
        ASSERT_TRUE(barrier);
        ASSERT_EQ(barrier->Parts.count(), BarrierDestroyer::PartCount);
    }
    bool open() const { return !barrier->gameObject().getComponent<BoxCollider>()->enabled(); }
    // The guards in front fall as they come, until the two behind the barricade are in.
    void bringInTheGuards() {
        while (!(find("Soldier 7") && find("Soldier 8")) && engine.clock().time() < 120.0) {
            engine.step();
            for (const Ref<CharacterDamage>& soldier : engine.world().findObjectsOfType<CharacterDamage>()) {
                const std::string& name = soldier->gameObject().name();
                if (!soldier->dead() && name != "Soldier 7" && name != "Soldier 8" && name != "Companion") {
                    soldier->Damage(1000.f);
                }
            }
        }
    }

    // The gap in the depot wall is 1.5 m either side of x = 240, at z = 17; the two guards stand behind it,
    // 4 m back.
    static constexpr Vector3 InFront{240.f, 1.3f, 8.f};
    static constexpr Vector3 Gap{240.f, 1.3f, 17.f};
    Ref<BarrierDestroyer> barrier;
};

TEST_F(BarricadeTest, ThePistolOpensTheBarricadeOnItsNinthHitAndTheGuardsBehindCanBeShot) {
    ASSERT_TRUE(find("Start Button"));
    play->StartGame();
    bringInTheGuards();
    ASSERT_TRUE(find("Soldier 7"));
    CharacterDamage& guard = *find("Soldier 7")->getComponent<CharacterDamage>();
    // Where the guard's chest is now: a guard who has seen the player may come up to the barricade.
    const auto chest = [&] { return guard.gameObject().transform().position() + Vector3{0.f, 1.2f, 0.f}; };
    const float full = guard.hitPoints;

    // Through the gap at the guard: the barricade takes the shots, one part falling with each.
    for (int hit = 1; hit <= 8; ++hit) {
        ASSERT_TRUE(shoot(InFront, chest())) << hit;
        EXPECT_FLOAT_EQ(barrier->strength(), 100.f - 10.f * static_cast<float>(hit));
        EXPECT_FALSE(open()) << hit;
    }
    EXPECT_FLOAT_EQ(guard.hitPoints, full) << "the barricade stands between";
    ASSERT_TRUE(shoot(InFront, chest()));
    EXPECT_TRUE(open()) << "the ninth hit opens the way";
    for (const ObjectRef& part : barrier->Parts) {
        EXPECT_TRUE(part->getComponent<Rigidbody>()) << part->name();
    }
    frames(120);  // the boards fall to the floor
    ASSERT_TRUE(shoot(InFront, chest()));
    EXPECT_LT(guard.hitPoints, full) << "the guard behind is hit through the open gap";
}

TEST_F(BarricadeTest, OnceTheWayOpensTheGuardsBehindCanWalkToThePlayer) {
    play->StartGame();
    bringInTheGuards();
    ASSERT_TRUE(find("Soldier 7") && find("Soldier 8"));
    NavigationSystem& navigation = *engine.system<NavigationSystem>();
    const auto walksToThePlayer = [&](const char* guard) {
        const NavMesh& mesh = *navigation.mesh();
        const Vector3 extents = navigation.crowdSettings().placementExtents;
        const std::optional<NavPoint> from = mesh.nearest(find(guard)->transform().position(), extents);
        const std::optional<NavPoint> to = mesh.nearest(find("Player")->transform().position(), extents);
        const std::optional<NavPath> path = from && to ? mesh.findPath(*from, *to) : std::nullopt;
        return path && !path->partial;
    };
    EXPECT_TRUE(barrier->canOpen());
    for (int hit = 1; hit <= 8; ++hit) {
        barrier->DamageBarrier();
        engine.step();
    }
    EXPECT_FALSE(walksToThePlayer("Soldier 7")) << "the barricade still bars the way";
    barrier->DamageBarrier();
    const double seconds = engine.clock().time();
    engine.step();
    EXPECT_TRUE(walksToThePlayer("Soldier 7")) << "the barricade's footprint left the navigation mesh";
    EXPECT_TRUE(walksToThePlayer("Soldier 8"));
    EXPECT_FALSE(barrier->canOpen()) << "it is open";
    // And they do: the player stands at the level's start, in front of the depot wall (z = 17).
    const auto inFront = [&](const char* guard) { return find(guard)->transform().position().z < 16.f; };
    while (!(inFront("Soldier 7") && inFront("Soldier 8")) && engine.clock().time() < seconds + 10.0) {
        engine.step();
    }
    EXPECT_TRUE(inFront("Soldier 7"));
    EXPECT_TRUE(inFront("Soldier 8"));
}

TEST_F(BarricadeTest, OneGrenadeAtTheBarricadeBlowsItOpen) {
    const Ref<GrenadeThrower> thrower = grenadeThrower();
    ASSERT_TRUE(thrower);
    // A grenade come to rest at the foot of the barricade: its blast reaches the barrier and every board.
    const ObjectRef grenade = engine.world().instantiate(thrower->grenade, Gap + Vector3{0.f, -1.2f, -1.5f},
                                                         Quaternion::identity());
    frames(60 * 4);
    EXPECT_FALSE(grenade) << "the fuse blew it";
    EXPECT_TRUE(open());
    EXPECT_LE(barrier->strength(), 10.f);
}

TEST_F(LevelSetPiecesTest, TheConvoyAmbushOpensLevelFiveAndItsRocketStartsPlay) {
    load("GamePlay_2", 4);
    // Standing at the level's start, the player is in the set piece's trigger: the convoy is under way,
    // and nothing is clicked.
    ASSERT_TRUE(find("Convoy Ambush"));
    EXPECT_FALSE(find("Level 5"));
    double slowest = 1.0;
    double struck = -1.0;
    while (engine.clock().time() < 20.0 && !find("Level 5")) {
        engine.step();
        slowest = std::min(slowest, engine.clock().timeScale());
        if (struck < 0.0 && !find("Convoy Ambush/Jeep/Driver")) {
            struck = engine.clock().time();
        }
    }
    ASSERT_GT(struck, 0.0) << "the rocket struck the jeep";
    EXPECT_DOUBLE_EQ(slowest, 0.3) << "slow motion on the approach";
    EXPECT_DOUBLE_EQ(engine.clock().timeScale(), 1.0);
    ASSERT_TRUE(find("Level 5")) << "PlayGame started play";
    EXPECT_NEAR(engine.clock().time() - struck, 5.0, 0.05);
    EXPECT_TRUE(play->countdownRunning());
    EXPECT_FALSE(find("ObjectiveDG"));
    EXPECT_FALSE(find("Wreck Camera"));
    EXPECT_TRUE(find("Convoy Ambush/Jeep/Jeep Wheel 1")->getComponent<Rigidbody>()) << "the jeep blown apart";
    // The level goes on as any other: its first guard comes in.
    frames(60 * 3);
    EXPECT_TRUE(find("Soldier 1"));
}

// Level 0 of each chapter of the missions opens with the intro cutscene and its two fades to black: its
// first enemy comes only once the cutscene is over, not while the screen is dark.
TEST_F(LevelSetPiecesTest, TheFirstLevelsEnemiesComeOnceItsIntroIsOver) {
    struct FirstLevel {
        const char* scene;
        int mode;
        int chapter;
    };
    for (const FirstLevel& row : {FirstLevel{"GamePlay_4", 2, 1}, FirstLevel{"GamePlay_5", 2, 2}}) {
        SCOPED_TRACE(row.scene);
        GameManager::Mode = row.mode;
        GameManager::ChapterNo = row.chapter;
        load(row.scene, 0);
        ASSERT_TRUE(find("Helicopter")) << "the intro cutscene plays";
        const ObjectRef start = find("Start Button");
        ASSERT_TRUE(start);
        ASSERT_TRUE(start->getComponent<Button>()->click());
        const double started = engine.clock().time();
        while (!find("Soldier 1") && engine.clock().time() < started + 30.0) {
            engine.step();
        }
        ASSERT_TRUE(find("Soldier 1")) << "the first enemy comes";
        EXPECT_FALSE(find("Helicopter")) << "the cutscene ended before it";
    }
}

TEST_F(LevelSetPiecesTest, TheCompanionFollowsThePlayerOnceToldTo) {
    load("GamePlay_3", 2);
    play->StartGame();
    frames(90);  // an order within the first second of the level would be taken for a repeat
    const ObjectRef companion = find("Companion");
    ASSERT_TRUE(companion);
    AI& friendly = *companion->getComponent<AI>();
    EXPECT_EQ(friendly.factionNum, 1);
    EXPECT_FALSE(friendly.followPlayer);

    // Face to face, a metre and a half off, the use button tells him to follow.
    const ObjectRef player = find("Player");
    const Vector3 at = companion->transform().position();
    player->transform().setPosition(at + Vector3{0.f, 0.f, -1.5f});
    player->transform().setRotation(Quaternion::identity());
    frames(30);  // the camera catches up with the player
    ASSERT_TRUE(player->getComponent<PlayerHealth>()->Use());
    EXPECT_TRUE(friendly.followPlayer);

    // The player moves off across the yard; the companion comes after him.
    const Vector3 away = at + Vector3{10.f, 0.f, 0.f};
    player->transform().setPosition(away);
    frames(60 * 5);
    EXPECT_LT(Vector3::distance(companion->transform().position(), away), 5.f);
}

}  // namespace
}  // namespace salvo::testing
