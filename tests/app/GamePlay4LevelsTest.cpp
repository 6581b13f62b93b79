// The snow chapter (mode 2, chapter 1, ten levels in one scene) as a designer checks each of its levels on
// the shipped content: it loads without an error line and waits at its objective dialog (level 4's truck
// ambush starts play by itself); once started its level object runs and its enemies are counted; a player
// who then stands still is beaten by them; and a player who clears it (every enemy falls as it comes, then
// the cell of a hostage level is reached and an open extraction point walked into) completes it and is paid
// its score, the chapter's scores rising level by level. In the zombie levels the nurses stand where the
// stored "levels" sends the hunters.

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "engine/content/SceneManager.h"
#include "engine/runtime/Engine.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Transform.h"
#include "engine/scene/World.h"
#include "engine/store/PreferenceStore.h"
#include "engine/ui/Button.h"
#include "engine/ui/Text.h"
#include "game/GameSetup.h"
#include "game/level/GameManager.h"
#include "game/level/GamePlay.h"
#include "game/mission/Hostage.h"
#include "game/mission/MissionTrigger.h"
#include "kits/npc/CharacterDamage.h"
#include "kits/npc/NpcAgent.h"

namespace salvo::testing {
namespace {

constexpr double OpeningSeconds = 12.0;  // the intro cutscene of level 0 and the ambush of level 4 are over
constexpr double StandStillSeconds = 150.0;
constexpr double ClearingSeconds = 600.0;

class GamePlay4LevelsTest : public ::testing::TestWithParam<int> {
  protected:
    static EngineSettings settings() {
        EngineSettings s;
        s.echoLog = false;
        return s;
    }
    GamePlay4LevelsTest() : engine(settings()) {
        GameManager::resetForTests();
        setUpEngine(engine);
        GameManager::Mode = 2;
        GameManager::ChapterNo = 1;
    }
    ~GamePlay4LevelsTest() override { GameManager::resetForTests(); }
    void TearDown() override {
        for (const LogLine& line : engine.log().lines()) {
            EXPECT_NE(line.level, LogLevel::Error) << line.text;
        }
    }

    // Loads the level and plays its opening up to the start of play, clicking the objective dialog's start
    // control where the level waits for it.
    void start(int level) {
        engine.store().setInt("SelectedLevel", level);
        ASSERT_TRUE(engine.scenes().loadSceneNow("GamePlay_4"));
        play = engine.world().findObjectOfType<GamePlay>();
        ASSERT_TRUE(play);
        ASSERT_EQ(play->Levels.count(), 10);
        levelObject = play->Levels[level];
        ASSERT_TRUE(levelObject);
        engine.step();
        const ObjectRef objective = engine.world().find("ObjectiveDG");
        ASSERT_TRUE(objective) << "the objective dialog shows";
        EXPECT_FALSE(levelObject->activeSelf()) << "nothing runs before the start";
        while (engine.clock().time() < OpeningSeconds && !levelObject->activeSelf()) {
            engine.step();
        }
        if (!levelObject->activeSelf()) {
            const ObjectRef startButton = engine.world().find("Start Button");
            ASSERT_TRUE(startButton);
            ASSERT_TRUE(startButton->getComponent<Button>()->click());
        }
        engine.step();
        ASSERT_TRUE(levelObject->activeSelf());
        EXPECT_FALSE(objective->activeSelf());
        ASSERT_GT(play->totalEnemies(), 0);
        EXPECT_LE(play->totalEnemies(), 14);
        EXPECT_EQ(engine.world().find("Kills")->getComponent<Text>()->text(),
                  "0 / " + std::to_string(play->totalEnemies()));
    }
    void runWhile(double seconds, const std::function<void()>& eachFrame) {
        const double until = engine.clock().time() + seconds;
        while (play->outcome() == LevelOutcome::Running && engine.clock().time() < until) {
            engine.step();
            eachFrame();
        }
    }

    // Every enemy in play (the copies a spawner made among them) takes a deadly hit; returns how many fell.
    int killEveryEnemyInPlay() {
        int fell = 0;
        for (const Ref<CharacterDamage>& enemy : engine.world().findObjectsOfType<CharacterDamage>()) {
            const Ref<NpcAgent> agent = enemy->gameObject().getComponent<NpcAgent>();
            if (agent && agent->factionNum == 1) {
                continue;
            }
            if (!enemy->dead()) {
                enemy->Damage(1000.f);
                ++fell;
            }
        }
        return fell;
    }
    // Walks into the first active mission trigger of the level: a hostage's cell before the extraction.
    void walkIntoAnOpenObjective() {
        for (const Ref<MissionTrigger>& trigger : levelObject->getComponentsInChildren<MissionTrigger>()) {
            engine.world().find("Player")->transform().setPosition(
                trigger->gameObject().transform().position());
            return;
        }
    }

    Engine engine;
    Ref<GamePlay> play;
    ObjectRef levelObject;
};

TEST_P(GamePlay4LevelsTest, APlayerWhoStandsStillLosesTheLevel) {
    const int level = GetParam();
    start(level);
    if (HasFatalFailure()) {
        return;
    }
    runWhile(StandStillSeconds, [] {});
    EXPECT_EQ(play->outcome(), LevelOutcome::Failed) << "the enemies come for a player standing still";
    EXPECT_EQ(engine.store().getInt("UnlockedLevel_Snow", 0), 0);
    EXPECT_EQ(engine.store().getInt("Cash", 0), 0);
}

TEST_P(GamePlay4LevelsTest, APlayerWhoClearsTheLevelCompletesItAndIsPaid) {
    const int level = GetParam();
    engine.store().setInt("UnlockedLevel_Snow", level);
    start(level);
    if (HasFatalFailure()) {
        return;
    }
    int fell = 0;
    runWhile(ClearingSeconds, [&] {
        fell += killEveryEnemyInPlay();
        if (play->killedzombie == play->totalEnemies()) {
            walkIntoAnOpenObjective();
        }
    });
    ASSERT_EQ(play->outcome(), LevelOutcome::Completed);
    EXPECT_EQ(fell, play->totalEnemies());
    EXPECT_EQ(play->killedzombie, play->totalEnemies()) << "every death reached the spawner";
    for (const Ref<Hostage>& hostage : levelObject->getComponentsInChildren<Hostage>(true)) {
        EXPECT_TRUE(hostage->gameObject().activeInHierarchy()) << "the hostage was freed on the way";
    }
    const int score = play->_levelStats[level].LevelScore;
    EXPECT_EQ(engine.store().getInt("Cash", 0), score);
    if (level > 0) {
        EXPECT_GT(score, play->_levelStats[level - 1].LevelScore);
    }
    EXPECT_EQ(engine.store().getInt("UnlockedLevel_Snow", 0), level == 9 ? 9 : level + 1);
    EXPECT_EQ(static_cast<bool>(engine.world().find("GameCompleteDG")), level == 9)
        << "the finale closes the chapter";
}

INSTANTIATE_TEST_SUITE_P(Levels, GamePlay4LevelsTest, ::testing::Range(0, 10));

// The special targets of the zombie levels stand in the scene: a stored "levels" equal to the level's index
// sends each hunter of the breeds that the special-target table names for it after its nurse.
class GamePlay4HuntersTest : public GamePlay4LevelsTest {};

TEST_P(GamePlay4HuntersTest, TheStoredLevelsSendsEachHunterAfterItsNurse) {
    struct Chase {
        int level;
        std::string hunter;
        std::string chased;
    };
    const std::vector<Chase> chases = {{2, "ZombieNPC2(Clone)", "nurse2"}, {2, "ZombieNPC4(Clone)", "nurse1"},
                                       {3, "ZombieNPC2(Clone)", "nurse2"}, {3, "ZombieNPC3(Clone)", "nurse1"},
                                       {3, "ZombieNPC4(Clone)", "nurse1"}, {8, "ZombieNPC1(Clone)", "nurse"},
                                       {8, "ZombieNPC4(Clone)", "nurse"},  {9, "ZombieNPC1(Clone)", "nurse"},
                                       {9, "ZombieNPC3(Clone)", "nurse"},  {9, "Trooper(Clone)", "Player"}};
    const int level = GetParam();
    engine.store().setInt("levels", level);
    start(level);
    if (HasFatalFailure()) {
        return;
    }
    // A hunter is looked at once it has had half a second to set itself up, then it falls and the next
    // comes.
    int checked = 0;
    std::vector<ObjectRef> settling;
    const double until = engine.clock().time() + 90.0;
    while (play->outcome() == LevelOutcome::Running && engine.clock().time() < until) {
        for (int i = 0; i < 30; ++i) {
            engine.step();
        }
        for (const Ref<NpcAgent>& hunter : engine.world().findObjectsOfType<NpcAgent>()) {
            const Ref<CharacterDamage> health = hunter->gameObject().getComponent<CharacterDamage>();
            const ObjectRef object = hunter->gameObject().ref();
            if (hunter->factionNum == 1 || health->dead()) {
                continue;
            }
            if (std::find(settling.begin(), settling.end(), object) == settling.end()) {
                settling.push_back(object);
                continue;
            }
            const std::string& name = hunter->gameObject().name();
            const auto chase = std::find_if(chases.begin(), chases.end(), [&](const Chase& c) {
                return c.level == level && c.hunter == name;
            });
            ASSERT_NE(chase, chases.end()) << name << " hunts in level " << level;
            ASSERT_TRUE(hunter->playerTransform);
            EXPECT_EQ(hunter->playerTransform->name(), chase->chased) << name;
            ++checked;
            health->Damage(1000.f);
        }
    }
    EXPECT_EQ(checked, play->totalEnemies());
}

INSTANTIATE_TEST_SUITE_P(ZombieLevels, GamePlay4HuntersTest, ::testing::Values(2, 3, 8, 9));

}  // namespace
}  // namespace salvo::testing
