// The level-selection panel as a player meets it: the lock display from the stored open level indices,
// the second chapter opened by progress, choosing a chapter and a level (click, highlight, pulse, story),
// the wave stories, the hand-overs behind the fader, and starting a scene the build lacks.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/store/PreferenceStore.h"
#include "engine/ui/Button.h"
#include "game/levelselect/Level_Selection.h"
#include "kits/fader/ScreenFader.h"
#include "kits/tween/TweenAnimation.h"
#include "tests/game/MenuTestSupport.h"

namespace salvo::testing {
namespace {

// Runs a Level_Selection panel in a test engine and checks what the player would see, hear and
// find stored. A test first writes progress to the preference store, then buildPanel() wires a
// panel and shows it, the test calls the panel's operations, and the static helpers read the
// outcome from the markers and tweens of the buttons. The store and the GameManager values outlive
// a panel, so tests that loop over cases destroy the panel and run a frame before they build the
// next one.
constexpr int LevelCount = 10;

class LevelSelectionTest : public MenuTest {
  protected:
    // The panel with ten level buttons, each with highlight, open and lock markers as the designer left
    // them (highlight off, open off, lock on) and a pulse that waits for the panel to play it; shown at once.
    Level_Selection& buildPanel() {
        // Created inactive so that the panel is first shown by setActive(true) at the end, when
        // its lists and references are filled. Anything added to the set-up must go before that
        // call.
        ObjectRef panelObject = object("LevelSelection", false);
        Level_Selection& panel = *panelObject->addComponent<Level_Selection>();
        for (int i = 0; i < LevelCount; ++i) {
            ObjectRef button = object("Level " + std::to_string(i));
            // Creation order fixes the child indices the helpers rely on: Highlight is child 0,
            // Open is child 1, Lock is child 2. Another child placed among them would break open()
            // and highlighted().
            object("Highlight", false, button);
            object("Open", false, button);
            object("Lock", true, button);
            button->addComponent<TweenAnimation>()->autoplay = false;
            panel.Levels.push_back(button);
            // Each text names its list and its index, so an expected "City 4" proves that both the
            // right list and the right entry were used.
            panel.Chapt1Story.push_back("Snow " + std::to_string(i));
            panel.Chapt2Story.push_back("City " + std::to_string(i));
            panel.WavesStory.push_back("Wave " + std::to_string(i));
        }
        panel.Loading = object("Loading", false);
        panel.MainMenu = object("MainMenu", false);
        panel.GunSelection = object("GunSelection", false);
        panel.GunModelsParent = object("GunModels", false);
        panel.Chap2 = object("Chapter 2");
        // Chapter 2 starts shut with its lock overlay showing, so a test that finds it open knows
        // that the panel opened it.
        panel.Chap2->addComponent<Button>()->setInteractable(false);
        object("Chapter 2 Lock", true, panel.Chap2);
        panel.Cash = text("Cash");
        // Placeholder text: if the panel did not write the cash when shown, the checks for "0" or
        // "700" would still find this.
        panel.Cash->setText("designer cash");
        panel.LevelStory = text("Story");
        panelObject->setActive(true);
        return panel;
    }

    // Both markers must agree. A button with Open and Lock showing together, or with neither,
    // counts as not open.
    static bool open(const ObjectRef& button) {
        return active(button->child(1)) && !active(button->child(2));
    }
    static bool highlighted(const ObjectRef& button) { return active(button->child(0)); }
    // The tween's autoplay is off, so a playing tween means that the panel started it.
    static bool pulsing(const ObjectRef& button) {
        return button->getComponent<TweenAnimation>()->isPlaying();
    }
    // The open buttons, in list order.
    static std::vector<int> openLevels(const Level_Selection& panel) {
        std::vector<int> shown;
        for (int i = 0; i < LevelCount; ++i) {
            if (open(panel.Levels[i])) {
                shown.push_back(i);
            }
        }
        return shown;
    }
    // The fallback -99 is no index used in these tests, so a missing key cannot pass for level 0
    // or for the stored index -1.
    int selectedLevel() { return engine.store().getInt("SelectedLevel", -99); }
};

TEST_F(LevelSelectionTest, AnEmptyStoreShowsLevelZeroOpenInEveryModeAndChapter) {
    struct Case {
        int mode;
        int chapter;
    };
    // Covers both modes with both chapters, plus mode 0. With no progress stored, each case must
    // end with level 0 open, highlighted, pulsing and selected.
    for (const Case c : {Case{1, 1}, Case{1, 2}, Case{2, 1}, Case{2, 2}, Case{0, 1}}) {
        SCOPED_TRACE(::testing::Message() << "mode " << c.mode << ", chapter " << c.chapter);
        Level_Selection& panel = buildPanel();
        EXPECT_EQ(panel.Cash->text(), "0") << "level selection reads absent cash as 0";
        panel.ModeSelection(c.mode);
        panel.ChapterSelect(c.chapter);
        EXPECT_EQ(openLevels(panel), std::vector<int>{0});
        EXPECT_EQ(panel.animatedButton(), 0);
        EXPECT_TRUE(pulsing(panel.Levels[0]));
        EXPECT_TRUE(highlighted(panel.Levels[0]));
        EXPECT_EQ(selectedLevel(), 0);
        engine.world().destroy(panel.object());
        frames(1);
    }
    EXPECT_EQ(errors(), 0u);
}

TEST_F(LevelSelectionTest, TheSecondChapterOpensOnlyWhenTheFirstIsOpenToItsLastLevel) {
    // Indices count from 0, so with ten levels 9 is the last one and 8 is one short. Running 9
    // first also shows that a panel built later does not inherit the opened chapter.
    for (const int snowIndex : {9, 8}) {
        SCOPED_TRACE(snowIndex);
        engine.store().setInt("UnlockedLevel_Snow", snowIndex);
        Level_Selection& panel = buildPanel();
        const bool opened = snowIndex == 9;
        EXPECT_EQ(panel.Chap2->getComponent<Button>()->interactable(), opened);
        EXPECT_EQ(active(panel.Chap2->child(0)), !opened) << "the lock overlay";
        engine.world().destroy(panel.object());
        frames(1);
    }
}

TEST_F(LevelSelectionTest, ShowingThePanelAgainShowsCashSpentOnAnotherPanel) {
    engine.store().setInt("Cash", 700);
    Level_Selection& panel = buildPanel();
    EXPECT_EQ(panel.Cash->text(), "700");
    // Hiding and showing the same panel is what triggers the second read; the new amount in the
    // store does not reach the text by itself in this test.
    panel.gameObject().setActive(false);
    engine.store().setInt("Cash", 200);
    panel.gameObject().setActive(true);
    EXPECT_EQ(panel.Cash->text(), "200");
}

TEST_F(LevelSelectionTest, ChoosingAChapterSelectsItsHighestOpenLevel) {
    struct Case {
        int chapter;
        const char* key;
        const char* story;
    };
    for (const Case c : {Case{1, "UnlockedLevel_Snow", "Snow 4"}, Case{2, "UnlockedLevel_City", "City 4"}}) {
        SCOPED_TRACE(c.chapter);
        engine.store().setInt(c.key, 4);
        Level_Selection& panel = buildPanel();
        panel.ModeSelection(2);
        // Called for its side effect: it drops the clips heard so far, so that the next call
        // reports only what ChapterSelect played.
        newClips();
        panel.ChapterSelect(c.chapter);
        EXPECT_EQ(GameManager::ChapterNo, c.chapter);
        EXPECT_EQ(engine.store().getInt("Chapter" + std::to_string(c.chapter), 0), 1);
        EXPECT_EQ(newClips(), std::vector<std::string>{"Click"});
        EXPECT_EQ(selectedLevel(), 4);
        // The stored value is the highest open index, not a count: 4 opens the five levels 0 to 4.
        EXPECT_EQ(openLevels(panel), (std::vector<int>{0, 1, 2, 3, 4}));
        for (int i = 0; i < LevelCount; ++i) {
            EXPECT_EQ(highlighted(panel.Levels[i]), i == 4) << i;
            EXPECT_EQ(pulsing(panel.Levels[i]), i == 4) << i;
        }
        EXPECT_EQ(panel.LevelStory->text(), c.story);
        // Clears the Snow progress and the selected level, so the City case cannot pass on values
        // left by the Snow case.
        engine.store().deleteAll();
        engine.world().destroy(panel.object());
        frames(1);
    }
}

TEST_F(LevelSelectionTest, ALockedLevelShowsItsStoryAndChangesNothingElse) {
    engine.store().setInt("UnlockedLevel_Snow", 2);
    Level_Selection& panel = buildPanel();
    panel.ModeSelection(2);
    panel.ChapterSelect(1);
    newClips();
    // Level 5 lies above the open index 2. The story still changes to "Snow 5", while the stored
    // selection, highlight and pulse stay on level 2 and no click is heard.
    panel.Level_Select(5);
    EXPECT_TRUE(newClips().empty());
    EXPECT_EQ(selectedLevel(), 2);
    EXPECT_TRUE(highlighted(panel.Levels[2]));
    EXPECT_TRUE(pulsing(panel.Levels[2]));
    EXPECT_FALSE(highlighted(panel.Levels[5]));
    EXPECT_EQ(panel.LevelStory->text(), "Snow 5");

    panel.Level_Select(1);  // an open one moves the choice
    EXPECT_EQ(newClips(), std::vector<std::string>{"Click"});
    EXPECT_EQ(selectedLevel(), 1);
    EXPECT_TRUE(highlighted(panel.Levels[1]));
    EXPECT_FALSE(highlighted(panel.Levels[2]));
    EXPECT_FALSE(pulsing(panel.Levels[2]));
}

TEST_F(LevelSelectionTest, TheWaveModeShowsWaveProgressAndStoriesWhateverTheChapter) {
    engine.store().setInt("UnlockedWave", 3);
    // A decoy: if the wave mode read the chapter's progress, levels 0 to 7 would open and level 6
    // below could be selected. With the wave index 3, level 6 is locked and shows only its story.
    engine.store().setInt("UnlockedLevel_Snow", 7);
    Level_Selection& panel = buildPanel();
    panel.ModeSelection(1);
    EXPECT_EQ(GameManager::Mode, 1);
    panel.ChapterSelect(1);
    EXPECT_EQ(openLevels(panel), (std::vector<int>{0, 1, 2, 3}));
    EXPECT_EQ(panel.LevelStory->text(), "Wave 3");
    panel.Level_Select(6);
    EXPECT_EQ(panel.LevelStory->text(), "Wave 6");
    EXPECT_EQ(selectedLevel(), 3);
}

TEST_F(LevelSelectionTest, ChoosingAModeAloneLeavesTheLockDisplayUntilTheNextRefresh) {
    engine.store().setInt("UnlockedWave", 5);
    Level_Selection& panel = buildPanel();
    panel.CheckLevelsStatus();  // no mode yet: the open index stays 0
    EXPECT_EQ(openLevels(panel), std::vector<int>{0});
    // ModeSelection records the mode but does not read the progress again, so the open index stays
    // 0 until CheckLevelsStatus() runs and finds the 5 stored for waves.
    panel.ModeSelection(1);
    EXPECT_EQ(panel.mode(), 1);
    EXPECT_EQ(openLevels(panel), std::vector<int>{0});
    EXPECT_EQ(panel.openLevelIndex(), 0);
    panel.CheckLevelsStatus();
    EXPECT_EQ(openLevels(panel), (std::vector<int>{0, 1, 2, 3, 4, 5}));
    EXPECT_EQ(panel.animatedButton(), 5);
    EXPECT_TRUE(pulsing(panel.Levels[5]));
    EXPECT_FALSE(engine.store().hasKey("SelectedLevel")) << "the refresh selects nothing";
}

TEST_F(LevelSelectionTest, TheLightSelectionMovesOnlyTheHighlight) {
    engine.store().setInt("UnlockedLevel_City", 3);
    Level_Selection& panel = buildPanel();
    panel.ModeSelection(2);
    panel.ChapterSelect(2);
    newClips();
    // Unlike Level_Select, this call stores the level and moves the highlight without a click, a
    // pulse or a new story. The pulse therefore stays on level 3 while the highlight is on level
    // 1.
    panel.Level_Selects(1);
    EXPECT_EQ(selectedLevel(), 1);
    EXPECT_TRUE(highlighted(panel.Levels[1]));
    EXPECT_FALSE(highlighted(panel.Levels[3]));
    EXPECT_TRUE(pulsing(panel.Levels[3])) << "no tween is touched";
    EXPECT_EQ(panel.LevelStory->text(), "City 3") << "nor the story";
    panel.Level_Selects(4);  // locked
    EXPECT_EQ(selectedLevel(), 1);
    EXPECT_FALSE(highlighted(panel.Levels[4]));
    EXPECT_TRUE(newClips().empty());
}

TEST_F(LevelSelectionTest, ALevelNumberWithoutAButtonIsOneErrorAndStoresNothing) {
    engine.store().setInt("UnlockedLevel_Snow", -1);  // a negative index locks every level
    Level_Selection& panel = buildPanel();
    panel.ModeSelection(2);
    // With -1 no index is low enough to be open, and the automatic selection of the open index
    // asks for a button that does not exist. That request is logged once and goes no further.
    panel.ChapterSelect(1);  // selects the open index, -1
    EXPECT_TRUE(openLevels(panel).empty());
    EXPECT_EQ(errors(), 1u);
    EXPECT_TRUE(engine.log().contains(LogLevel::Error, "level -1"));
    // The second entry point checks its range too: -3 adds one more error, and still neither a
    // selection nor a click results.
    panel.Level_Selects(-3);
    EXPECT_EQ(errors(), 2u);
    EXPECT_FALSE(engine.store().hasKey("SelectedLevel"));
    EXPECT_TRUE(newClips().empty());
}

TEST_F(LevelSelectionTest, HandOversGoBehindTheFaderAndIgnoreRequestsUnderWay) {
    struct Case {
        bool toGuns;
    };
    for (const Case c : {Case{false}, Case{true}}) {
        SCOPED_TRACE(c.toGuns ? "GunSelect" : "BackSound");
        Level_Selection& panel = buildPanel();
        const ScreenFader& fader = *engine.system<ScreenFader>();
        newClips();
        // Both hand-overs follow the same steps and differ only in what they show: GunSelect
        // brings up the gun selection and its models, BackSound the main menu.
        c.toGuns ? panel.GunSelect() : panel.BackSound();
        EXPECT_TRUE(panel.handOverUnderway());
        EXPECT_EQ(newClips(), std::vector<std::string>{"Back"});
        EXPECT_EQ(fader.pending(), 3u);
        // Thirty frames are about half of the one-second fade, so the repeated requests arrive
        // while the screen is still being covered.
        frames(30);
        panel.BackSound();  // both ignored while the first is under way
        panel.GunSelect();
        EXPECT_TRUE(newClips().empty());
        EXPECT_EQ(fader.pending(), 3u) << "the fade in still runs";

        frames(92);  // the fade in (1 s), then the routine's second behind the covered screen
        EXPECT_FALSE(active(panel.gameObject().ref()));
        EXPECT_FALSE(panel.handOverUnderway());
        EXPECT_EQ(active(panel.MainMenu), !c.toGuns);
        EXPECT_EQ(active(panel.GunSelection), c.toGuns);
        EXPECT_EQ(active(panel.GunModelsParent), c.toGuns);
        // The uncovering takes another second, about 60 frames, with two to spare. The next case
        // needs an idle fader, because it counts the pending steps from zero.
        frames(62);
        EXPECT_FALSE(fader.busy());
        EXPECT_EQ(fader.alpha(), 0.f);
        engine.world().destroy(panel.object());
        // These objects are not children of the panel, so destroying the panel leaves them behind.
        // They are hidden here because the hand-over has just shown some of them.
        for (const ObjectRef& o : {panel.MainMenu, panel.GunSelection, panel.GunModelsParent}) {
            o->setActive(false);
        }
        frames(1);
    }
    EXPECT_EQ(errors(), 0u);
}

TEST_F(LevelSelectionTest, StartingASceneTheBuildLacksHidesTheLoadingPanelAgain) {
    Level_Selection& panel = buildPanel();
    newClips();
    // The start cue plays before the outcome is known, so it is heard even though the scene cannot
    // be loaded.
    panel.StartGame();
    EXPECT_EQ(newClips(), std::vector<std::string>{"Start"});
    EXPECT_FALSE(active(panel.Loading));
    EXPECT_EQ(errors(), 1u);
    EXPECT_TRUE(engine.log().contains(LogLevel::Error, "GamePlay SandStorm"));
    // A few more frames show that the failed start is not tried again: no load begins, the menu
    // scene stays, and the error count remains 1.
    frames(3);
    EXPECT_TRUE(backgroundLoads.empty());
    EXPECT_EQ(engine.scenes().activeSceneName(), "Menu");
    EXPECT_EQ(errors(), 1u);
}

}  // namespace
}  // namespace salvo::testing
