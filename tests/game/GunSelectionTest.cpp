// The gun shop as a player meets it: guns 0 and 2 owned on a fresh store, a gun shown with its model,
// name, price and stat bars, buying at and below the price, the gun on show against the gun taken into
// the level, the level scene chosen from mode, chapter and level, a choice that names no scene, and the
// hand-over back to level selection.

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <string>
#include <vector>

#include "engine/scene/Transform.h"
#include "engine/store/PreferenceStore.h"
#include "engine/ui/Image.h"
#include "game/armory/GunSelection.h"
#include "kits/fader/ScreenFader.h"
#include "tests/game/MenuTestSupport.h"

namespace salvo::testing {
namespace {

// Drives the gun shop panel through the engine and reads back what it shows, plays, stores and
// loads. buildPanel wires a seven-gun panel while it is inactive, wakes it and runs its start-up
// frame; the cases then select, buy, start a level or go back. Ownership and cash live in the
// store, while the chosen and the shown gun live in GameManager's static fields. Objects, texts,
// frame stepping, clips and error counts come from the MenuTest base.
constexpr int GunCount = 7;

int priceOf(int gun) {
    // Guns 0 and 2 cost nothing, matching the two owned from the start; gun 3 costs 300.
    return gun == 0 || gun == 2 ? 0 : 100 * gun;
}

class GunSelectionTest : public MenuTest {
  protected:
    // The panel with seven guns, gun i priced 100 x i (the two free ones 0) with stats 10 i to 10 i + 3;
    // shown at once, so its start-up runs on the next frame.
    GunSelection& buildPanel() {
        ObjectRef panelObject = object("GunSelection", false);
        GunSelection& panel = *panelObject->addComponent<GunSelection>();
        ObjectRef bars = object("Bars");
        // The order matters: bar i shows the i-th stat of a gun, so it has to match the order in
        // which GunStats is filled below.
        for (const char* bar : {"Damage", "Stability", "Magazine", "Range"}) {
            panel._bars.push_back(object(bar, true, bars)->addComponent<Image>());
        }
        panel.GunModelsParent = object("GunModels", true);
        for (int i = 0; i < GunCount; ++i) {
            const auto stat = static_cast<float>(10 * i);
            panel._gunStats.push_back(
                GunStats{"Gun " + std::to_string(i), stat, stat + 1.f, stat + 2.f, stat + 3.f,
                         object("Model " + std::to_string(i), true, panel.GunModelsParent), priceOf(i)});
        }
        panel.BuyBtn = object("Buy", false);
        panel.Loading = object("Loading", false);
        panel.NotEnoughCoins = object("NotEnoughCoins", false);
        panel.GunsParent = object("Guns", true);
        panel.Successfull = object("Successfull", false);
        panel.loadingcircle = object("Spinner", true, panel.Loading);
        panel.LockImg = object("Lock", false);
        panel.LevelSelection = object("LevelSelection", false);
        panel.CashText = text("Cash");
        // The text sits in a box of its own, and it is this parent that the panel switches on and
        // off; priceShown therefore looks at the parent.
        panel.PriceText = text("Price", object("PriceBox", false));
        panel.GunNameText = text("GunName");
        panelObject->setActive(true);
        frames(1);
        return panel;
    }

    static bool priceShown(const GunSelection& panel) {
        return active(panel.PriceText->gameObject().parent());
    }
    std::vector<int> shownModels(const GunSelection& panel) {
        std::vector<int> shown;
        for (int i = 0; i < GunCount; ++i) {
            if (active(panel._gunStats[i].GunModel)) {
                shown.push_back(i);
            }
        }
        return shown;
    }
    // Owned guns show no price, no buy button and no lock; the others show all three.
    static void expectOwnedLook(const GunSelection& panel, bool owned) {
        EXPECT_EQ(priceShown(panel), !owned);
        EXPECT_EQ(active(panel.BuyBtn), !owned);
        EXPECT_EQ(active(panel.LockImg), !owned);
    }
};

TEST_F(GunSelectionTest, AFreshStoreOwnsGunsZeroAndTwoAndShowsGunZero) {
    GunSelection& panel = buildPanel();
    // The defaults of 0 matter: reading 1 shows that start-up wrote ownership into the empty
    // store.
    EXPECT_EQ(engine.store().getInt("Gun0", 0), 1);
    EXPECT_EQ(engine.store().getInt("Gun2", 0), 1);
    EXPECT_EQ(panel.CashText->text(), "0");
    EXPECT_EQ(newClips(), std::vector<std::string>{"Slide"});
    EXPECT_EQ(shownModels(panel), std::vector<int>{0});
    EXPECT_EQ(GameManager::GunNum, 0);
    EXPECT_EQ(GameManager::TempGun, 0);
    expectOwnedLook(panel, true);

    struct Case {
        int gun;
        bool owned;
    };
    for (const Case c : {Case{1, false}, Case{2, true}, Case{6, false}}) {
        SCOPED_TRACE(c.gun);
        panel.SelectGun(c.gun);
        EXPECT_EQ(newClips(), std::vector<std::string>{"Slide"});
        EXPECT_EQ(shownModels(panel), std::vector<int>{c.gun});
        EXPECT_EQ(panel.GunNameText->text(), "Gun " + std::to_string(c.gun));
        EXPECT_EQ(panel.PriceText->text(), std::to_string(priceOf(c.gun)));
        for (int bar = 0; bar < 4; ++bar) {
            // A stat is a percentage of a full bar: gun 6, bar 3 has 63 and fills 0.63.
            EXPECT_FLOAT_EQ(panel._bars[bar]->fillAmount(), static_cast<float>(10 * c.gun + bar) / 100.f)
                << bar;
        }
        expectOwnedLook(panel, c.owned);
        EXPECT_EQ(GameManager::TempGun, c.gun);
    }
    EXPECT_EQ(errors(), 0u);
}

TEST_F(GunSelectionTest, CashEqualToThePriceBuysTheGunAndOneLessDoesNot) {
    struct Case {
        int cash;
        bool bought;
    };
    // The price of gun 3 is 300: with 300 the gun is bought and no cash is left, with 299 nothing
    // is written.
    for (const Case c : {Case{priceOf(3), true}, Case{priceOf(3) - 1, false}}) {
        SCOPED_TRACE(c.cash);
        engine.store().setInt("Cash", c.cash);
        GunSelection& panel = buildPanel();
        panel.SelectGun(3);
        // Drops the slide clips of opening and selecting, so that only the sound of the purchase
        // is compared.
        newClips();
        panel.BuyGun();
        if (c.bought) {
            EXPECT_EQ(engine.store().getInt("Gun3", 0), 1);
            EXPECT_EQ(engine.store().getInt("Cash", -1), 0);
            EXPECT_EQ(panel.CashText->text(), "0");
            EXPECT_EQ(GameManager::GunNum, 3);
            EXPECT_EQ(newClips(), std::vector<std::string>{"Unlock"});
            EXPECT_TRUE(active(panel.Successfull));
            expectOwnedLook(panel, true);
        } else {
            EXPECT_FALSE(engine.store().hasKey("Gun3"));
            EXPECT_EQ(engine.store().getInt("Cash", -1), c.cash);
            EXPECT_EQ(GameManager::GunNum, 0);
            EXPECT_EQ(newClips(), std::vector<std::string>{"Error"});
            EXPECT_TRUE(active(panel.NotEnoughCoins));
            EXPECT_FALSE(active(panel.GunsParent));
            EXPECT_FALSE(active(panel.Successfull));
            expectOwnedLook(panel, false);
        }
        // Both passes share one engine. Store, panel and static choice are cleared so that a gun
        // bought in the first pass is not already owned in the second.
        engine.store().deleteAll();
        engine.world().destroy(panel.object());
        frames(1);
        GameManager::resetForTests();
    }
    EXPECT_EQ(errors(), 0u);
}

TEST_F(GunSelectionTest, ALevelStartedAfterShowingAGunNotOwnedIsPlayedWithTheLastOwnedGun) {
    GameManager::Mode = 1;
    GunSelection& panel = buildPanel();
    panel.SelectGun(2);
    // Gun 5 is not owned: it becomes the gun on show, while GunNum keeps 2, the last owned gun
    // selected.
    panel.SelectGun(5);
    EXPECT_EQ(GameManager::GunNum, 2);
    EXPECT_EQ(GameManager::TempGun, 5);
    panel.StartGame();
    EXPECT_TRUE(active(panel.Loading));
    // No frame has run since StartGame, so the turn comes from that call. Ten degrees about the z
    // axis move the up vector's x to sin 10°, about 0.174.
    const Vector3 spinnerUp = panel.loadingcircle->transform().localRotation() * Vector3::up();
    EXPECT_NEAR(spinnerUp.x, std::sin(10.f * std::numbers::pi_v<float> / 180.f), 1e-4f)
        << "the spinner turns";
    frames(2);
    EXPECT_EQ(engine.scenes().activeSceneName(), "GamePlay_1");
    EXPECT_EQ(GameManager::GunNum, 2);
}

TEST_F(GunSelectionTest, TheLevelSceneFollowsModeChapterAndLevel) {
    struct Case {
        int mode;
        int chapter;
        int level;
        const char* scene;
    };
    // The fixture's build lacks GamePlay_5: that choice is the one error and leaves the loading panel.
    for (const Case c :
         {Case{1, 2, 7, "GamePlay_1"}, Case{1, 1, 9, "GamePlay_3"}, Case{1, 1, 5, "GamePlay_2"},
          Case{2, 1, 9, "GamePlay_4"}, Case{2, 2, 0, "GamePlay_5"}}) {
        SCOPED_TRACE(c.scene);
        // An earlier pass may have ended in a level scene, so the menu is loaded again before a
        // new panel is built.
        ASSERT_TRUE(engine.scenes().loadSceneNow("Menu"));
        backgroundLoads.clear();
        GameManager::Mode = c.mode;
        GameManager::ChapterNo = c.chapter;
        engine.store().setInt("SelectedLevel", c.level);
        GunSelection& panel = buildPanel();
        // The log keeps growing across passes, so the errors are compared with the count before
        // StartGame.
        const std::size_t errorsBefore = errors();
        panel.StartGame();
        const bool inBuild = c.scene != std::string("GamePlay_5");
        EXPECT_EQ(active(panel.Loading), inBuild);
        frames(2);
        if (inBuild) {
            EXPECT_EQ(backgroundLoads, std::vector<std::string>{c.scene});
            EXPECT_EQ(engine.scenes().activeSceneName(), c.scene);
            EXPECT_EQ(errors(), errorsBefore);
        } else {
            EXPECT_TRUE(backgroundLoads.empty());
            EXPECT_EQ(engine.scenes().activeSceneName(), "Menu");
            EXPECT_EQ(errors(), errorsBefore + 1);
            EXPECT_TRUE(
                engine.log().contains(LogLevel::Error, "scene 'GamePlay_5' is not in the build list"));
        }
    }
}

TEST_F(GunSelectionTest, AChoiceThatNamesNoSceneIsOneErrorAndHidesTheLoadingPanelAgain) {
    struct Case {
        int mode;
        int level;
        const char* said;
    };
    // Modes 0 and 3 have no scenes. In mode 1 the levels run from 0 to 9, so 10 and -1 lie just
    // outside on either side.
    for (const Case c : {Case{0, 0, "mode 0"}, Case{3, 0, "mode 3"}, Case{1, 10, "wave level 10"},
                         Case{1, -1, "wave level -1"}}) {
        SCOPED_TRACE(c.said);
        GameManager::Mode = c.mode;
        engine.store().setInt("SelectedLevel", c.level);
        GunSelection& panel = buildPanel();
        const std::size_t errorsBefore = errors();
        panel.StartGame();
        EXPECT_FALSE(active(panel.Loading));
        // Time for a wrongly started load to show up; the checks below expect no load and the menu
        // still active.
        frames(2);
        EXPECT_EQ(errors(), errorsBefore + 1);
        EXPECT_TRUE(engine.log().contains(LogLevel::Error, std::string(c.said) + " has no level scene"));
        EXPECT_TRUE(backgroundLoads.empty());
        EXPECT_EQ(engine.scenes().activeSceneName(), "Menu");
        engine.world().destroy(panel.object());
        frames(1);
    }
}

TEST_F(GunSelectionTest, BackHandsOverToLevelSelectionOnceAndHidesTheGuns) {
    GunSelection& panel = buildPanel();
    newClips();
    panel.BackSound();
    // The second press comes while the hand-over is under way and must be ignored: one clip is
    // heard, and the fader's three pending steps are not doubled.
    panel.BackSound();
    EXPECT_EQ(newClips(), std::vector<std::string>{"Back"});
    EXPECT_EQ(engine.system<ScreenFader>()->pending(), 3u);
    frames(60);
    // A third press, one second in, is still ignored. The hand-over is finished by frame 122,
    // about two seconds after the first press.
    panel.BackSound();
    EXPECT_TRUE(newClips().empty());
    frames(62);
    EXPECT_FALSE(panel.handOverUnderway());
    EXPECT_TRUE(active(panel.LevelSelection));
    EXPECT_FALSE(active(panel.gameObject().ref()));
    EXPECT_FALSE(active(panel.GunModelsParent));
    EXPECT_EQ(errors(), 0u);
}

}  // namespace
}  // namespace salvo::testing
