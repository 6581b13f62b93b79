// The city chapter's scene as a designer checks each of its ten levels: it loads without an error line and
// waits on its objective dialog with the level asleep; the start click wakes the level with its enemies
// counted; a player who then stands still is overrun and loses; a player who kills each enemy as it comes
// and then walks into each mission trigger that opens completes it, is paid its score and opens the next
// level (the last one shows the dialog for the whole chapter). Scores rise through the chapter, the
// boulevard's convoy ambush starts its level by itself, the bank manager follows the player out of the vault
// to the van, and the zombie levels hold the nurses that a stored "levels" sends their zombies after.

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "engine/content/SceneManager.h"
#include "engine/runtime/Engine.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Transform.h"
#include "engine/scene/World.h"
#include "engine/store/PreferenceStore.h"
#include "engine/ui/Button.h"
#include "game/GameSetup.h"
#include "game/combat/BarrierDestroyer.h"
#include "game/level/GameManager.h"
#include "game/level/GamePlay.h"
#include "game/mission/MissionTrigger.h"
#include "kits/npc/CharacterDamage.h"
#include "kits/npc/NpcAgent.h"

namespace salvo::testing {
namespace {

const std::string Scene = "GamePlay_5";
const std::string OpenLevelKey = "UnlockedLevel_City";
constexpr int Levels = 10;
constexpr int ConvoyLevel = 4;
constexpr int BankLevel = 5;
// The hostage stands idle this close to the player, and walks after him beyond it.
constexpr float HostageKeeps = 4.f;
// The snow chapter pays up to this for its last level; the city pays more from its first one on.
constexpr int SnowTopScore = 2000;
constexpr double MaxSeconds = 900.0;

class GamePlay5LevelsTest : public ::testing::TestWithParam<int> {
  protected:
    static EngineSettings settings() {
        EngineSettings s;
        s.echoLog = false;
        return s;
    }
    GamePlay5LevelsTest() : engine(settings()) {
        GameManager::resetForTests();
        setUpEngine(engine);
        GameManager::Mode = 2;
        GameManager::ChapterNo = 2;
    }
    ~GamePlay5LevelsTest() override { GameManager::resetForTests(); }

    // Loads the level as gun selection leaves it (its index stored, the chapter open up to it) and runs
    // the first frame.
    Ref<GamePlay> load(int level) {
        engine.store().setInt("SelectedLevel", level);
        engine.store().setInt(OpenLevelKey, level);
        if (!engine.scenes().loadSceneNow(Scene)) {
            return {};
        }
        engine.step();
        return engine.world().findObjectOfType<GamePlay>();
    }

    // The objective dialog is up and the level asleep; its start control wakes the level.
    void start(GamePlay& play, int level) {
        ASSERT_TRUE(play.ObjectiveDG->activeSelf());
        const ObjectRef levelObject = play.Levels[level];
        ASSERT_FALSE(levelObject->activeSelf());
        const ObjectRef button = engine.world().find("Start Button");
        ASSERT_TRUE(button);
        ASSERT_TRUE(button->getComponent<Button>()->click());
        EXPECT_TRUE(levelObject->activeSelf());
        EXPECT_FALSE(play.ObjectiveDG->activeSelf());
        EXPECT_EQ(play.ZombiesKilled->text(), "0 / " + std::to_string(play.totalEnemies()));
    }

    void runWhilePlaying(const GamePlay& play, const std::function<void()>& eachFrame = {}) {
        while (play.outcome() == LevelOutcome::Running && engine.clock().time() < MaxSeconds) {
            engine.step();
            if (eachFrame) {
                eachFrame();
            }
        }
    }

    // Every enemy in play takes a deadly hit (a friend of the player's side is spared); returns how many
    // fell.
    int killEveryoneInPlay() {
        int fell = 0;
        for (const Ref<CharacterDamage>& body : engine.world().findObjectsOfType<CharacterDamage>()) {
            const Ref<NpcAgent> agent = body->gameObject().getComponent<NpcAgent>();
            if ((agent && agent->factionNum == 1) || body->dead()) {
                continue;
            }
            body->Damage(1000.f);
            ++fell;
        }
        return fell;
    }

    // The player steps into the first mission trigger of the level that is open now.
    void walkIntoAnOpenTrigger(const GameObject& levelObject) {
        const ObjectRef player = engine.world().find("Player");
        const List<Ref<MissionTrigger>> open = levelObject.getComponentsInChildren<MissionTrigger>();
        if (!open.empty()) {
            player->transform().setPosition(open.front()->gameObject().transform().position());
        }
    }

    void expectNoErrorLine() {
        for (const LogLine& line : engine.log().lines()) {
            EXPECT_NE(line.level, LogLevel::Error) << line.text;
        }
    }

    Engine engine;
};

TEST_P(GamePlay5LevelsTest, StartsFromItsObjectiveDialogAndIsLostByStandingStill) {
    const int level = GetParam();
    const Ref<GamePlay> play = load(level);
    ASSERT_TRUE(play);
    ASSERT_EQ(play->selectedLevel(), level);
    EXPECT_GE(play->totalEnemies(), 4);
    EXPECT_LE(play->totalEnemies(), 14);
    start(*play, level);

    runWhilePlaying(*play);
    EXPECT_EQ(toString(play->outcome()), toString(LevelOutcome::Failed))
        << "at " << engine.clock().time() << " s";
    EXPECT_LT(engine.clock().time(), play->_levelStats[level].totaltime) << "the enemies came for the player";
    EXPECT_EQ(engine.store().getInt("Cash", 0), 0);
    EXPECT_EQ(engine.store().getInt(OpenLevelKey, 0), level);
    expectNoErrorLine();
}

TEST_P(GamePlay5LevelsTest, IsWonByKillingEachEnemyAndReachingEachObjective) {
    const int level = GetParam();
    const Ref<GamePlay> play = load(level);
    ASSERT_TRUE(play);
    start(*play, level);
    const ObjectRef levelObject = play->Levels[level];

    int fell = 0;
    runWhilePlaying(*play, [&] {
        fell += killEveryoneInPlay();
        if (play->killedzombie == play->totalEnemies()) {
            walkIntoAnOpenTrigger(*levelObject);
        }
    });
    ASSERT_EQ(toString(play->outcome()), toString(LevelOutcome::Completed))
        << "at " << engine.clock().time() << " s";
    EXPECT_EQ(fell, play->totalEnemies());
    EXPECT_EQ(play->killedzombie, play->totalEnemies());
    EXPECT_EQ(play->scorePaid(), play->_levelStats[level].LevelScore);
    EXPECT_EQ(engine.store().getInt("Cash", 0), play->scorePaid());
    EXPECT_EQ(engine.store().getInt(OpenLevelKey, 0), level == Levels - 1 ? level : level + 1);
    EXPECT_EQ(play->GameCompleteDG->activeSelf(), level == Levels - 1);
    expectNoErrorLine();
}

INSTANTIATE_TEST_SUITE_P(Levels, GamePlay5LevelsTest, ::testing::Range(0, Levels));

// A device whose stored "levels" names one of the levels with special targets sends some of that level's
// hunting zombies after its own nurses in place of the player.
class GamePlay5NursesTest : public GamePlay5LevelsTest {};

TEST_P(GamePlay5NursesTest, SomeZombiesChaseTheLevelsOwnNurses) {
    const int level = GetParam();
    engine.store().setInt("levels", level);
    const Ref<GamePlay> play = load(level);
    ASSERT_TRUE(play);
    start(*play, level);
    const ObjectRef levelObject = play->Levels[level];

    int chasingNurses = 0;
    int huntingThePlayer = 0;
    while (engine.clock().time() < 20.0 && play->outcome() == LevelOutcome::Running) {
        engine.step();
    }
    for (const Ref<NpcAgent>& zombie : engine.world().findObjectsOfType<NpcAgent>()) {
        if (!zombie->huntPlayer || !zombie->playerTransform) {
            continue;
        }
        const GameObject& chased = *zombie->playerTransform;
        if (chased.name().starts_with("nurse")) {
            ++chasingNurses;
            EXPECT_TRUE(chased.isSelfOrBelow(*levelObject))
                << zombie->gameObject().name() << " chases " << chased.ref().path();
        } else {
            ++huntingThePlayer;
        }
    }
    EXPECT_GT(chasingNurses, 0);
    EXPECT_GT(huntingThePlayer + chasingNurses, 1);
    expectNoErrorLine();
}

INSTANTIATE_TEST_SUITE_P(SpecialTargets, GamePlay5NursesTest, ::testing::Values(2, 3, 8, 9));

TEST_F(GamePlay5LevelsTest, ScoresRiseThroughTheChapterAboveTheSnowChapters) {
    const Ref<GamePlay> play = load(0);
    ASSERT_TRUE(play);
    ASSERT_EQ(play->_levelStats.count(), Levels);
    int before = SnowTopScore;
    for (int level = 0; level < Levels; ++level) {
        EXPECT_GT(play->_levelStats[level].LevelScore, before) << "level " << level;
        before = play->_levelStats[level].LevelScore;
    }
}

TEST_F(GamePlay5LevelsTest, TheConvoyAmbushStartsItsLevelWithoutAClick) {
    const Ref<GamePlay> play = load(ConvoyLevel);
    ASSERT_TRUE(play);
    while (!play->Levels[ConvoyLevel]->activeSelf() && engine.clock().time() < 30.0) {
        engine.step();
    }
    EXPECT_TRUE(play->Levels[ConvoyLevel]->activeSelf());
    EXPECT_FALSE(play->ObjectiveDG->activeSelf());
    EXPECT_TRUE(play->countdownRunning());
    EXPECT_FALSE(engine.world().find("Rocket")) << "the rocket struck the jeep";
    EXPECT_FALSE(engine.world().find("Driver"));
    EXPECT_EQ(engine.clock().timeScale(), 1.0) << "the slow motion is over";
    expectNoErrorLine();
}

// The ambush zone lies at the boulevard's start, a street away from the bank: a player of another level
// who walks onto it sets off no convoy, and so no second start of play.
TEST_F(GamePlay5LevelsTest, TheConvoyAmbushWaitsForItsOwnLevelOnly) {
    const Ref<GamePlay> play = load(BankLevel);
    ASSERT_TRUE(play);
    const ObjectRef zone = engine.world().find("Ambush Start");
    ASSERT_TRUE(zone);
    start(*play, BankLevel);
    const ObjectRef player = engine.world().find("Player");
    ASSERT_TRUE(player);
    player->transform().setPosition(zone->transform().position());
    for (int frame = 0; frame < 60 * 3; ++frame) {
        engine.step();
    }
    EXPECT_FALSE(engine.world().find("Convoy Ambush"));
    EXPECT_FALSE(play->Levels[ConvoyLevel]->activeSelf());
    EXPECT_EQ(engine.clock().timeScale(), 1.0);
    expectNoErrorLine();
}

TEST_F(GamePlay5LevelsTest, TheBankManagerFollowsThePlayerFromTheVaultToTheVanOnceTheBarricadeIsDown) {
    const Ref<GamePlay> play = load(BankLevel);
    ASSERT_TRUE(play);
    start(*play, BankLevel);
    while (play->killedzombie < play->totalEnemies() && engine.clock().time() < 120.0) {
        engine.step();
        killEveryoneInPlay();
    }
    ASSERT_EQ(play->killedzombie, play->totalEnemies());

    // The vault's door gives way to its ninth hit; the manager waits inside.
    const ObjectRef barricade = engine.world().find("Bank Plaza/Street Barricade");
    ASSERT_TRUE(barricade);
    for (int hit = 0; hit < 9; ++hit) {
        barricade->getComponent<BarrierDestroyer>()->DamageBarrier();
    }
    const ObjectRef player = engine.world().find("Player");
    const ObjectRef manager = engine.world().find("Bank Manager");
    const ObjectRef vault = engine.world().find("Vault");
    ASSERT_TRUE(player && manager && vault);
    EXPECT_FALSE(engine.world().find("Getaway Van")) << "the van waits until the manager is found";
    player->transform().setPosition(vault->transform().position());
    for (int frame = 0; frame < 10; ++frame) {
        engine.step();
    }
    const ObjectRef van = engine.world().find("Getaway Van");
    ASSERT_TRUE(van) << "reaching the manager opens the van's zone";
    EXPECT_FALSE(vault->activeSelf());

    // The player waits beside the van; the manager walks out through the broken door to him.
    const Vector3 waiting = van->transform().position() + Vector3{0.f, 0.f, 5.f};
    player->transform().setPosition(waiting);
    const double setOff = engine.clock().time();
    while (Vector3::distance(manager->transform().position(), player->transform().position()) >
               HostageKeeps + 0.5f &&
           engine.clock().time() < setOff + 30.0) {
        engine.step();
    }
    EXPECT_LE(Vector3::distance(manager->transform().position(), player->transform().position()),
              HostageKeeps + 0.5f);
    EXPECT_EQ(toString(play->outcome()), toString(LevelOutcome::Running));

    player->transform().setPosition(van->transform().position());
    runWhilePlaying(*play);
    EXPECT_EQ(toString(play->outcome()), toString(LevelOutcome::Completed));
    EXPECT_LT(Vector3::distance(manager->transform().position(), van->transform().position()), 10.f);
    expectNoErrorLine();
}

}  // namespace
}  // namespace salvo::testing
