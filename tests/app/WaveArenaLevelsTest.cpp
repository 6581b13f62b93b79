// Each level of the wave mode's arenas and of the sandstorm, as a designer tries it on the built content,
// stepped at 1/60 s: the scene loads without an error line and shows the level's objective dialog with its
// level object still inactive and its enemies counted; the dialog's start button starts it (the convoy
// ambush of wave level 4 starts itself, from its rocket); and a player who stands still is killed by the
// level's enemies, so the level fails.

#include <gtest/gtest.h>

#include <algorithm>
#include <ostream>
#include <string>
#include <vector>

#include "engine/content/SceneManager.h"
#include "engine/runtime/Engine.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/World.h"
#include "engine/store/PreferenceStore.h"
#include "engine/ui/Button.h"
#include "engine/ui/Text.h"
#include "game/GameSetup.h"
#include "game/level/GameManager.h"
#include "game/level/GamePlay.h"

namespace salvo::testing {
namespace {

struct ArenaLevel {
    const char* scene;
    int level;
    bool startsItself = false;  // a set piece, not the start button, starts play
};

void PrintTo(const ArenaLevel& row, std::ostream* out) {
    *out << row.scene << " level " << row.level;
}

// Long enough for the slowest level's enemies to reach a player who stands at the start.
constexpr double StandStillSeconds = 150.0;

class WaveArenaLevelsTest : public ::testing::TestWithParam<ArenaLevel> {
  protected:
    static EngineSettings settings() {
        EngineSettings s;
        s.echoLog = false;
        return s;
    }
    WaveArenaLevelsTest() : engine(settings()) {
        GameManager::resetForTests();
        setUpEngine(engine);
        GameManager::Mode = 1;
    }
    ~WaveArenaLevelsTest() override { GameManager::resetForTests(); }
    void TearDown() override {
        for (const LogLine& line : engine.log().lines()) {
            EXPECT_NE(line.level, LogLevel::Error) << line.text;
        }
    }

    Engine engine;
};

TEST_P(WaveArenaLevelsTest, StartsFromItsObjectiveDialogAndIsLostByStandingStill) {
    const ArenaLevel& row = GetParam();
    engine.store().setInt("SelectedLevel", row.level);
    ASSERT_TRUE(engine.scenes().loadSceneNow(row.scene));
    const Ref<GamePlay> play = engine.world().findObjectOfType<GamePlay>();
    ASSERT_TRUE(play);
    engine.step();
    ASSERT_EQ(play->selectedLevel(), row.level);
    const ObjectRef level = play->Levels[row.level];
    ASSERT_TRUE(level);
    EXPECT_FALSE(level->activeSelf()) << "nothing is in play before the start";
    EXPECT_TRUE(play->ObjectiveDG->activeSelf());
    EXPECT_GE(play->totalEnemies(), 4);
    EXPECT_LE(play->totalEnemies(), 14);
    EXPECT_EQ(play->ZombiesKilled->text(), "0 / " + std::to_string(play->totalEnemies()));

    if (!row.startsItself) {
        const ObjectRef start = engine.world().find("Start Button");
        ASSERT_TRUE(start);
        ASSERT_TRUE(start->getComponent<Button>()->click());
    }
    while (!level->activeSelf() && engine.clock().time() < 30.0) {
        engine.step();
    }
    ASSERT_TRUE(level->activeSelf());
    EXPECT_TRUE(play->countdownRunning());

    while (play->outcome() == LevelOutcome::Running && engine.clock().time() < StandStillSeconds) {
        engine.step();
    }
    EXPECT_EQ(play->outcome(), LevelOutcome::Failed) << "the enemies fight";
    EXPECT_EQ(engine.store().getInt("Cash", 0), 0);
}

// The very first play shows the tutorial in place of the touch controls; its button brings them back.
TEST_F(WaveArenaLevelsTest, TheFirstPlaysTutorialGivesTheControlsBack) {
    engine.store().setInt("SelectedLevel", 0);
    ASSERT_TRUE(engine.scenes().loadSceneNow("GamePlay_1"));
    const Ref<GamePlay> play = engine.world().findObjectOfType<GamePlay>();
    ASSERT_TRUE(play);
    engine.step();
    const ObjectRef tutorial = play->Tutorial;
    const ObjectRef controls = play->Panel;
    ASSERT_TRUE(tutorial);
    ASSERT_TRUE(controls);
    const ObjectRef start = engine.world().find("Start Button");
    ASSERT_TRUE(start);
    ASSERT_TRUE(start->getComponent<Button>()->click());
    engine.step();
    ASSERT_TRUE(tutorial->activeSelf());
    ASSERT_FALSE(controls->activeSelf());

    const ObjectRef gotIt = engine.world().find("Got It");
    ASSERT_TRUE(gotIt);
    ASSERT_TRUE(gotIt->getComponent<Button>()->click());
    engine.step();
    EXPECT_FALSE(tutorial->activeSelf());
    EXPECT_TRUE(controls->activeSelf());
}

std::vector<ArenaLevel> everyLevel() {
    std::vector<ArenaLevel> rows = {
        {"GamePlay_1", 0}, {"GamePlay_1", 6}, {"GamePlay_1", 7}, {"GamePlay_2", 1}, {"GamePlay_2", 4, true},
        {"GamePlay_2", 5}, {"GamePlay_2", 8}, {"GamePlay_3", 2}, {"GamePlay_3", 3}, {"GamePlay_3", 9}};
    for (int level = 0; level < 10; ++level) {
        rows.push_back({"GamePlay SandStorm", level});
    }
    return rows;
}

INSTANTIATE_TEST_SUITE_P(Levels, WaveArenaLevelsTest, ::testing::ValuesIn(everyLevel()),
                         [](const auto& info) {
                             std::string name =
                                 std::string(info.param.scene) + "_level" + std::to_string(info.param.level);
                             std::replace(name.begin(), name.end(), ' ', '_');
                             return name;
                         });

}  // namespace
}  // namespace salvo::testing
