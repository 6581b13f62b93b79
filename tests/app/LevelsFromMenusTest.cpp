// Every level of every mode and chapter started the way a player starts it, from the level-selection scene
// through its controls, stepped at 1/60 s: the mode button (and for the missions the chapter button), the
// level's button, the gun panel and its play button, or the sandstorm button; the scene that plays that
// level loads, and its objective dialog's start button puts that level's object in play, with no error
// line on the way. A row whose scene is not in the build list yet is skipped, saying so.

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "engine/content/SceneLoader.h"
#include "engine/content/SceneManager.h"
#include "engine/runtime/Engine.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/World.h"
#include "engine/store/PreferenceStore.h"
#include "engine/ui/Button.h"
#include "game/GameSetup.h"
#include "game/level/GameManager.h"
#include "game/level/GamePlay.h"

namespace salvo::testing {
namespace {

struct MenuRoute {
    int mode;     // 1 waves, 2 chapter missions
    int chapter;  // 1 Snow, 2 City; for the missions only
    int level;    // 0 to 9, the button "Level <level + 1>"
    bool sandstorm;
    std::string scene;  // the scene that must load
};

void PrintTo(const MenuRoute& route, std::ostream* out) {
    *out << "mode " << route.mode << " chapter " << route.chapter << " level " << route.level
         << (route.sandstorm ? " by the sandstorm button" : "") << " -> " << route.scene;
}

class LevelsFromMenusTest : public ::testing::TestWithParam<MenuRoute> {
  protected:
    static EngineSettings settings() {
        EngineSettings s;
        s.echoLog = false;
        return s;
    }
    LevelsFromMenusTest() : engine(settings()) {
        GameManager::resetForTests();
        setUpEngine(engine);
        // Every level of every mode and chapter is open (the city's chapter opens once the snow's last
        // level is).
        for (const char* key : {"UnlockedWave", "UnlockedLevel_Snow", "UnlockedLevel_City"}) {
            engine.store().setInt(key, 9);
        }
    }
    ~LevelsFromMenusTest() override { GameManager::resetForTests(); }

    void seconds(double span) {
        const double until = engine.clock().time() + span;
        while (engine.clock().time() < until) {
            engine.step();
        }
    }
    // A click on the active button of that name, as a player's touch lands on it; then half a second.
    void click(const std::string& name) {
        const ObjectRef button = engine.world().find(name);
        ASSERT_TRUE(button) << name << " is not on screen";
        ASSERT_TRUE(button->getComponent<Button>()->click()) << name << " took no click";
        seconds(0.5);
    }
    bool inBuild(const std::string& scene) { return engine.scenes().buildList().indexOf(scene).has_value(); }

    Engine engine;
};

TEST_P(LevelsFromMenusTest, TheLevelsSceneLoadsAndItsStartPutsTheLevelInPlay) {
    const MenuRoute& route = GetParam();
    if (!inBuild(route.scene)) {
        GTEST_SKIP() << route.scene << " is not in the build list yet";
    }
    ASSERT_TRUE(engine.scenes().loadSceneNow("LevelSelection"));
    seconds(0.5);
    if (route.mode == 1) {
        click("Waves Button");
    } else {
        click("Missions Button");
        click(route.chapter == 1 ? "Snow Button" : "City Button");
    }
    click("Level " + std::to_string(route.level + 1));
    ASSERT_EQ(engine.store().getInt("SelectedLevel", -1), route.level);
    if (route.sandstorm) {
        click("Sandstorm Button");
    } else {
        click("Choose Gun Button");
        seconds(3.0);  // the hand-over to the gun panel behind the fader
        click("Play Button");
    }
    while (engine.scenes().activeSceneName() == "LevelSelection" && engine.clock().time() < 30.0) {
        engine.step();
    }
    ASSERT_EQ(engine.scenes().activeSceneName(), route.scene);
    engine.step();
    const Ref<GamePlay> play = engine.world().findObjectOfType<GamePlay>();
    ASSERT_TRUE(play);
    ASSERT_EQ(play->selectedLevel(), route.level);
    ASSERT_TRUE(play->Levels[route.level]);
    EXPECT_FALSE(play->Levels[route.level]->activeSelf());
    click("Start Button");
    EXPECT_TRUE(play->Levels[route.level]->activeSelf());
    EXPECT_EQ(play->outcome(), LevelOutcome::Running);
    for (const LogLine& line : engine.log().lines()) {
        EXPECT_NE(line.level, LogLevel::Error) << line.text;
    }
}

std::vector<MenuRoute> everyRoute() {
    // The armory's table: the wave mode spreads its levels over three arenas; each chapter plays in one.
    const std::vector<std::string> waveScenes = {"GamePlay_1", "GamePlay_2", "GamePlay_3", "GamePlay_3",
                                                 "GamePlay_2", "GamePlay_2", "GamePlay_1", "GamePlay_1",
                                                 "GamePlay_2", "GamePlay_3"};
    std::vector<MenuRoute> routes;
    routes.reserve(4 * waveScenes.size() + 2);
    for (int level = 0; level < 10; ++level) {
        routes.push_back({1, 1, level, false, waveScenes[static_cast<std::size_t>(level)]});
    }
    for (int level = 0; level < 10; ++level) {
        routes.push_back({2, 1, level, false, "GamePlay_4"});
    }
    for (int level = 0; level < 10; ++level) {
        routes.push_back({2, 2, level, false, "GamePlay_5"});
    }
    // The sandstorm plays the chosen level of whichever mode.
    for (int level = 0; level < 10; ++level) {
        routes.push_back({1, 1, level, true, "GamePlay SandStorm"});
    }
    routes.push_back({2, 1, 4, true, "GamePlay SandStorm"});
    routes.push_back({2, 2, 9, true, "GamePlay SandStorm"});
    return routes;
}

INSTANTIATE_TEST_SUITE_P(Routes, LevelsFromMenusTest, ::testing::ValuesIn(everyRoute()),
                         [](const auto& info) {
                             const MenuRoute& route = info.param;
                             std::string name = route.sandstorm   ? "Sandstorm"
                                                : route.mode == 1 ? "Waves"
                                                                  : "Missions";
                             if (route.mode == 2) {
                                 name += route.chapter == 1 ? "_Snow" : "_City";
                             }
                             return name + "_level" + std::to_string(route.level);
                         });

}  // namespace
}  // namespace salvo::testing
