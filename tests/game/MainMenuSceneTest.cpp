// The game's own "MainMenu" scene, clicked through as a player would: each control of the panel reaches
// its operation, the exit dialogue's No hides it, the settings panel swaps with the soldier, the remote
// advert switch fetches the game's configuration, and Play shows the loading panel on the way to
// "LevelSelection" (what that scene holds is not this test's concern).

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/audio/AudioSystem.h"
#include "engine/content/SceneManager.h"
#include "engine/runtime/Engine.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/World.h"
#include "engine/store/PreferenceStore.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"
#include "game/GameSetup.h"
#include "game/level/GameManager.h"
#include "game/level/GameSettings.h"
#include "game/menu/MainMenus.h"
#include "tests/game/GameTestSupport.h"

namespace salvo::testing {
namespace {

using ::testing::ElementsAre;

class MainMenuSceneTest : public ::testing::Test {
  protected:
    MainMenuSceneTest() : engine(quietSettings()) {
        GameManager::resetForTests();
        setUpEngine(engine);
        engine.setTraceObserver([this](const TraceEvent& event) {
            if (event.kind == "scene.loading") {
                backgroundLoads.push_back(event.fields["scene"].get<std::string>());
            }
        });
    }
    void SetUp() override {
        ASSERT_TRUE(engine.scenes().loadSceneNow("MainMenu"));
        menu = engine.world().findObjectOfType<MainMenus>();
        ASSERT_TRUE(menu);
        engine.step();
    }
    void TearDown() override {
        printLogIfFailed(engine);
        GameManager::resetForTests();
    }

    // A click on the active control of that name, then a frame.
    void click(const std::string& name) {
        const ObjectRef control = engine.world().find(name);
        ASSERT_TRUE(control) << name << " is not on screen";
        ASSERT_TRUE(control->getComponent<Button>()->click()) << name;
        engine.step();
    }
    bool shown(const std::string& name) { return static_cast<bool>(engine.world().find(name)); }
    std::size_t errors() { return engine.log().count(LogLevel::Error); }

    Engine engine;
    Ref<MainMenus> menu;
    std::vector<std::string> backgroundLoads;
};

TEST_F(MainMenuSceneTest, TheMenuStartsWithTheCashAndTheRemoteSwitchAndNothingOpen) {
    EXPECT_EQ(engine.world().find("Cash Text")->getComponent<Text>()->text(), "1000");
    EXPECT_EQ(engine.store().getFloat("Sensitivity", -1.f), 2.f);
    EXPECT_TRUE(shown("Soldier"));
    for (const char* hidden : {"Settings Panel", "Close Button", "Exit Dialogue", "Loading Panel"}) {
        EXPECT_FALSE(shown(hidden)) << hidden;
    }
    engine.step();  // the configuration file is read at the start of the frame after the fetch
    EXPECT_EQ(engine.store().getInt("EnableAds", -1), 1) << "content/remote-config.json switches adverts on";
    EXPECT_TRUE(engine.log().contains(LogLevel::Error, "Adbool True"));
    EXPECT_EQ(errors(), 1u) << "the switch's own line, and nothing else";
}

TEST_F(MainMenuSceneTest, EveryControlOfThePanelReachesItsOperation) {
    click("Free Cash Button");
    EXPECT_EQ(engine.store().getInt("Cash", -1), 1100);
    EXPECT_EQ(engine.world().find("Cash Text")->getComponent<Text>()->text(), "1100");

    click("Settings Button");
    EXPECT_TRUE(shown("Settings Panel"));
    EXPECT_TRUE(shown("Close Button"));
    EXPECT_FALSE(shown("Soldier"));
    click("Sound Button");
    EXPECT_TRUE(AudioSystem::of(engine)->paused());
    EXPECT_EQ(engine.world().find("Sound Button")->getComponent<Image>()->activeSprite().str(), "Sound_Off");
    engine.world().find("Sensitivity Slider")->getComponent<Slider>()->drag(6.5f);
    EXPECT_EQ(engine.store().getFloat("Sensitivity", -1.f), 6.5f);
    click("Close Button");
    EXPECT_FALSE(shown("Settings Panel"));
    EXPECT_TRUE(shown("Soldier"));

    click("Rate Button");
    click("More Games Button");
    click("Privacy Policy Button");
    EXPECT_THAT(engine.platform().openedUrls(),
                ElementsAre(std::string(GameSettings::DefaultStorePage),
                            "https://play.google.com/store/apps/developer?id=Salvo+Games",
                            "https://salvo-games.example/privacy"));

    click("Exit Button");
    EXPECT_TRUE(shown("Exit Dialogue"));
    click("No Button");
    EXPECT_FALSE(shown("Exit Dialogue")) << "the No control hides the dialogue";
    EXPECT_FALSE(menu->exitDialogueOpen());
    click("Exit Button");
    click("Yes Button");
    EXPECT_TRUE(engine.platform().quitRequested());
    EXPECT_EQ(errors(), 1u) << "the advert switch's line only";
}

TEST_F(MainMenuSceneTest, PlayShowsTheLoadingPanelAndAsksForLevelSelection) {
    ASSERT_TRUE(engine.world().find("Play Button")->getComponent<Button>()->click());
    EXPECT_TRUE(shown("Loading Panel"));
    EXPECT_EQ(backgroundLoads, std::vector<std::string>{"LevelSelection"});
    // The level selection is small: loaded and switched to within a few frames.
    for (int frame = 0; frame < 10 && engine.scenes().activeSceneName() != "LevelSelection"; ++frame) {
        engine.step();
    }
    EXPECT_EQ(engine.scenes().activeSceneName(), "LevelSelection");
}

}  // namespace
}  // namespace salvo::testing
