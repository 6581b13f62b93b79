// The shipped wave-mode scenes as a designer checks them: every one of the ten wave levels, in the scene
// that plays it, and every level of the sandstorm, can be won by killing each enemy as it comes (and,
// where the level asks for it, reaching the extraction point), the kill counter reaches the level's total,
// and completion pays that level's score.

#include <gtest/gtest.h>

#include <algorithm>
#include <ostream>
#include <string>
#include <vector>

#include "engine/content/SceneManager.h"
#include "engine/runtime/Engine.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Transform.h"
#include "engine/scene/World.h"
#include "engine/store/PreferenceStore.h"
#include "engine/ui/Button.h"
#include "game/GameSetup.h"
#include "game/level/GameManager.h"
#include "game/level/GamePlay.h"
#include "game/level/WaveScenes.h"
#include "kits/npc/CharacterDamage.h"
#include "kits/npc/NpcAgent.h"
#include "kits/tacticalai/EnemyHealth.h"

namespace salvo::testing {
namespace {

constexpr double MaxSeconds = 600.0;

struct SceneLevel {
    std::string scene;
    int level;
};

void PrintTo(const SceneLevel& row, std::ostream* out) {
    *out << row.scene << " level " << row.level;
}

class WaveSceneTest : public ::testing::TestWithParam<SceneLevel> {
  protected:
    static EngineSettings settings() {
        EngineSettings s;
        s.echoLog = false;
        return s;
    }
    WaveSceneTest() : engine(settings()) {
        GameManager::resetForTests();
        setUpEngine(engine);
        GameManager::Mode = 1;
    }
    ~WaveSceneTest() override { GameManager::resetForTests(); }

    // Every enemy in play takes a deadly hit (a friend of the player's side is spared); returns how many
    // fell.
    int killEveryoneInPlay() {
        int fell = 0;
        for (const Ref<CharacterDamage>& soldier : engine.world().findObjectsOfType<CharacterDamage>()) {
            const Ref<NpcAgent> agent = soldier->gameObject().getComponent<NpcAgent>();
            if (agent && agent->factionNum == 1) {
                continue;
            }
            if (!soldier->dead()) {
                soldier->Damage(1000.f);
                ++fell;
            }
        }
        for (const Ref<EnemyHealth>& zombie : engine.world().findObjectsOfType<EnemyHealth>()) {
            if (!zombie->dead()) {
                zombie->Damage(1000.f);
                ++fell;
            }
        }
        return fell;
    }
    // A level that opens an extraction point when cleared is won by walking into it.
    void walkToAnOpenExtractionPoint() {
        const ObjectRef extraction = engine.world().find("Extraction Point");
        const ObjectRef player = engine.world().find("Player");
        if (extraction && player) {
            player->transform().setPosition(extraction->transform().position());
        }
    }

    Engine engine;
};

TEST_P(WaveSceneTest, EveryLevelCanBeWonByKillingEachEnemyAsItComes) {
    const int level = GetParam().level;
    engine.store().setInt("SelectedLevel", level);
    ASSERT_TRUE(engine.scenes().loadSceneNow(GetParam().scene));
    const Ref<GamePlay> play = engine.world().findObjectOfType<GamePlay>();
    ASSERT_TRUE(play);
    engine.step();
    const ObjectRef start = engine.world().find("Start Button");
    ASSERT_TRUE(start);
    ASSERT_TRUE(start->getComponent<Button>()->click());

    int fell = 0;
    while (play->outcome() == LevelOutcome::Running && engine.clock().time() < MaxSeconds) {
        engine.step();
        fell += killEveryoneInPlay();
        walkToAnOpenExtractionPoint();
    }
    EXPECT_EQ(play->outcome(), LevelOutcome::Completed);
    EXPECT_GT(play->totalEnemies(), 0);
    EXPECT_EQ(fell, play->totalEnemies());
    EXPECT_EQ(play->killedzombie, play->totalEnemies());
    EXPECT_EQ(engine.store().getInt("Cash", 0), play->scorePaid());
    EXPECT_GT(play->scorePaid(), 0);
    EXPECT_EQ(engine.store().getInt("UnlockedWave", 0), level == 0 ? 1 : 0)
        << "only the highest open level opens the next";
    for (const LogLine& line : engine.log().lines()) {
        EXPECT_NE(line.level, LogLevel::Error) << line.text;
    }
}

std::vector<SceneLevel> everyLevel() {
    std::vector<SceneLevel> levels;
    levels.reserve(20);
    for (int level = 0; level < 10; ++level) {
        levels.push_back({waveLevelScene(level), level});
    }
    for (int level = 0; level < 10; ++level) {
        levels.push_back({"GamePlay SandStorm", level});
    }
    return levels;
}

INSTANTIATE_TEST_SUITE_P(Levels, WaveSceneTest, ::testing::ValuesIn(everyLevel()), [](const auto& info) {
    std::string name = info.param.scene + "_level" + std::to_string(info.param.level);
    std::replace(name.begin(), name.end(), ' ', '_');
    return name;
});

}  // namespace
}  // namespace salvo::testing
