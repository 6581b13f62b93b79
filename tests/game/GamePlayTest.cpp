// The level controller as a player meets it: the objective dialog, the countdown on the timer text, the
// kill counter, pause, time-out, completion paying the score and opening the next level, failure, and
// the ways out of a level; plus a stored level index that fits no level of the scene.

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "engine/audio/AudioSystem.h"
#include "engine/audio/HeadlessAudioBackend.h"
#include "engine/content/SceneManager.h"
#include "engine/runtime/Engine.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Transform.h"
#include "engine/scene/World.h"
#include "engine/store/PreferenceStore.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"
#include "game/GameSetup.h"
#include "game/frontend/AnimatedDailog.h"
#include "game/level/GameManager.h"
#include "game/level/GamePlay.h"
#include "game/level/GameSettings.h"
#include "game/level/SoundCall.h"
#include "game/mission/HelicopterCutscene.h"
#include "game/mission/Spawner.h"
#include "kits/player/MouseLook.h"
#include "tests/game/GameTestSupport.h"

namespace salvo::testing {
namespace {

// Drives a GamePlay controller through a headless engine, frame by frame, and reads back what a
// player would notice: panels, texts, clips, stored values and the active scene. The fixture
// builds a ten-level scene by hand: buildLevel wires the controller and wakes it, while playLevel
// also stores the level index first, then runs a frame and calls StartGame. The cases call the
// controller's public methods, step frames and compare. Trace events gathered by the fixture tell
// which events were raised and which scenes were loaded behind the loading screen. GameManager
// holds static state, so the fixture resets it before and after a case.
constexpr int LevelCount = 10;
// buildLevel gives this to every Spawner as totalspawn, hence kill texts such as "0 / 12". The
// enemy-down case lists the divisors of 12, so a change here changes its expected kills too.
constexpr int EnemiesPerLevel = 12;

class GamePlayTest : public ::testing::Test {
  protected:
    GamePlayTest() : engine(quietSettings("gameplay")) {
        GameManager::resetForTests();
        setUpEngine(engine);
        heard = recordedAudio(engine);
        // Installed after setUpEngine, so traces from the set-up itself are not collected. An
        // event is kept as the JSON text of its fields, a background load as its scene name.
        engine.setTraceObserver([this](const TraceEvent& event) {
            if (event.kind == "event.raised") {
                raisedEvents.push_back(event.fields.dump());
            } else if (event.kind == "scene.loading") {
                backgroundLoads.push_back(event.fields["scene"].get<std::string>());
            }
        });
    }
    void TearDown() override {
        printLogIfFailed(engine);
        // These values are static and outlive the engine: a Mode, ChapterNo or sound flag set by
        // one case would otherwise reach the next one run in the same process.
        GameManager::resetForTests();
    }

    // A step advances the game by 1/60 s at time scale 1, so the cases count time in frames: 30
    // frames are half a second.
    void frames(int count) {
        for (int i = 0; i < count; ++i) {
            engine.step();
        }
    }
    // With active false, components added afterwards do not wake until setActive(true). buildLevel
    // needs this to fill in the controller's fields before it reads them.
    ObjectRef object(const std::string& name, bool active) {
        ObjectRef made = engine.world().createObject(name);
        made->setActive(active);
        return made;
    }
    Ref<Text> text(const std::string& name, const std::string& shown = "") {
        Ref<Text> made = object(name, true)->addComponent<Text>();
        made->setText(shown);
        return made;
    }
    std::vector<std::string> heardClips() const {
        std::vector<std::string> clips;
        for (const AudioPlayback& p : heard->played()) {
            clips.push_back(p.clip);
        }
        return clips;
    }
    // Counts from the engine's start, not since the last call. Each case has its own engine, so
    // the cases can compare with absolute numbers.
    int errorLines() {
        int count = 0;
        for (const LogLine& line : engine.log().lines()) {
            count += line.level == LogLevel::Error ? 1 : 0;
        }
        return count;
    }

    // A level scene with ten levels, `timeLimit` seconds each and `score` paid per level; the controller
    // wakes at once, with the stored "SelectedLevel" already read.
    // `emptySlot` names a level index the scene does not hold (its level object and start pose left empty,
    // as in a scene that plays some of the wave levels); -1 for none.
    GamePlay& buildLevel(float timeLimit = 90.f, int score = 500, int emptySlot = -1) {
        // EXPECT and not ASSERT: a fatal assertion returns without a value, which does not compile
        // in a function returning a reference.
        EXPECT_TRUE(engine.scenes().loadSceneNow("Level"));
        ObjectRef holder = object("LevelController", false);
        GamePlay& play = *holder->addComponent<GamePlay>();
        for (int i = 0; i < LevelCount; ++i) {
            ObjectRef level = object("Level" + std::to_string(i), false);
            Ref<Spawner> spawner = level->addComponent<Spawner>();
            spawner->totalspawn = EnemiesPerLevel;
            play.Levels.push_back(level);
            play._levelStats.push_back(LevelStats{"Story " + std::to_string(i), timeLimit, score});
            ObjectRef pose = object("Pose" + std::to_string(i), true);
            // The x coordinate equals the level index, so the player's position tells which pose
            // was used: x = 3 means level 3.
            pose->transform().setPosition(Vector3{static_cast<float>(i), 1.f, 2.f});
            play.PlayerPos.push_back(pose);
        }
        // The slots stay in the lists but hold null references, so the list sizes and the indexes
        // of the other levels do not change.
        if (emptySlot >= 0) {
            play.Levels[emptySlot] = ObjectRef();
            play.PlayerPos[emptySlot] = ObjectRef();
        }
        play.Player = object("Player", true);
        // A text the countdown would not write by itself, so a case can tell a timer that was
        // never updated from one showing zero.
        play.timer = text("Timer", "designer timer");
        play.ZombiesKilled = text("Kills");
        play.LevelStory = text("Story");
        storyDialog = play.LevelStory->gameObject().addComponent<AnimatedDailog>();
        storyDialog->textArea = play.LevelStory;
        // One entry for the controller to overwrite with the selected level's story; seeing
        // "placeholder" later would mean the story was not handed over.
        storyDialog->Strings = {"placeholder"};
        play.HeadshotText = text("Headshot");
        play.ScoreText = text("Score");
        play.TotalScoreText = text("Total");
        play.LevelCompleteDG = object("LevelCompleteDG", false);
        play.GameCompleteDG = object("GameCompleteDG", false);
        play.PauseDG = object("PauseDG", false);
        play.TimeOverDG = object("TimeOverDG", false);
        play.ObjectiveDG = object("ObjectiveDG", false);
        play.LevelFailedDG = object("LevelFailedDG", false);
        play.ScoreParent = object("ScoreParent", false);
        play.Crosshair = object("Crosshair", true);
        play.Tutorial = object("Tutorial", false);
        play.Panel = object("Panel", true);
        play.EnvSound = object("EnvSound", true);
        play.mouseScript = play.Player->addComponent<MouseLook>();
        play.Cutscene = object("Cutscene", true)->addComponent<HelicopterCutscene>();
        // Has to come last: activation wakes the controller, which reads the stored level and
        // places the player from the lists filled above.
        holder->setActive(true);
        return play;
    }
    // Built, through the first frame, and started.
    GamePlay& playLevel(int level, float timeLimit = 90.f, int score = 500) {
        // Stored before buildLevel because the controller reads the index as it wakes; a later
        // write would not change the level being played.
        engine.store().setInt("SelectedLevel", level);
        GamePlay& play = buildLevel(timeLimit, score);
        frames(1);
        play.StartGame();
        return play;
    }
    bool active(const ObjectRef& o) const { return o->activeSelf(); }

    Engine engine;
    // Borrowed from the engine's AudioSystem, not owned. recordedAudio finds it with a
    // dynamic_cast, so a back end of another type would leave it null.
    HeadlessAudioBackend* heard = nullptr;
    Ref<AnimatedDailog> storyDialog;
    std::vector<std::string> raisedEvents;
    std::vector<std::string> backgroundLoads;  // scenes loaded behind the loading screen
};

TEST(GamePlayTimerText, ShowsMinutesAndSecondsWithHalvesToEven) {
    struct Case {
        float secs;
        const char* shown;
    };
    // Seconds are rounded before they are split into minutes: 59.5 goes to 60 and shows "01 : 00",
    // while 58.5 goes to the even 58 and 0.5 to 0. Minutes may grow past two digits (6000 s is 100
    // minutes), and negative time shows as zero.
    const Case cases[] = {{125.4f, "02 : 05"}, {59.6f, "01 : 00"},   {59.5f, "01 : 00"}, {58.5f, "00 : 58"},
                          {600.f, "10 : 00"},  {6000.f, "100 : 00"}, {0.f, "00 : 00"},   {-3.f, "00 : 00"},
                          {0.4f, "00 : 00"},   {0.5f, "00 : 00"},    {1.5f, "00 : 02"},  {119.5f, "02 : 00"}};
    for (const Case& c : cases) {
        EXPECT_EQ(GamePlay::timerText(c.secs), c.shown) << c.secs;
    }
}

TEST_F(GamePlayTest, SetUpPlacesThePlayerAndTheFirstFrameShowsTheObjectiveAndStory) {
    engine.store().setInt("SelectedLevel", 3);
    // A count left from an earlier level; the controller must clear it as it wakes, or the bonus
    // would carry over.
    GameManager::Headshots = 7;
    ObjectRef oldCues = object("OldSound", true);
    oldCues->setTag("sound");
    GamePlay& play = buildLevel();
    EXPECT_EQ(GameManager::Headshots, 0);
    EXPECT_EQ(play.Player->transform().position(), (Vector3{3.f, 1.f, 2.f}));
    EXPECT_EQ(play.remainingTime(), 90.f);
    // Checked before any frame runs, so the skip event comes from the controller's wake-up and not
    // from its first update.
    ASSERT_EQ(raisedEvents.size(), 1u) << "any level but 0 skips the intro cutscene";
    frames(1);
    EXPECT_FALSE(oldCues) << "a leftover sound object is destroyed";
    EXPECT_TRUE(active(play.ObjectiveDG));
    EXPECT_EQ(play.ZombiesKilled->text(), "0 / 12");
    EXPECT_EQ(storyDialog->Strings[0], "Story 3");
    // The first frame shows the objective but must not open the level: enemies and countdown wait
    // for StartGame.
    EXPECT_FALSE(active(play.Levels[3]));
    EXPECT_FALSE(play.countdownRunning());
}

TEST_F(GamePlayTest, LevelZeroPlaysTheIntroCutscene) {
    buildLevel();
    frames(2);
    // Skipping the cutscene is what raises an event, so an empty list after two frames means that
    // it was left to play.
    EXPECT_TRUE(raisedEvents.empty());
}

TEST_F(GamePlayTest, StartGameActivatesTheLevelAndTheCountdownRuns) {
    GamePlay& play = playLevel(2, 125.f);
    EXPECT_FALSE(active(play.ObjectiveDG));
    EXPECT_TRUE(active(play.Levels[2]));
    EXPECT_FALSE(active(play.Levels[1]));
    EXPECT_EQ(engine.clock().timeScale(), 1.0);
    // 125 - 31/60 is about 124.48 s, which rounds to 124 and so reads "02 : 04".
    frames(31);  // the first update subtracts one step, the rest one each: about 0.5 s
    EXPECT_NEAR(play.remainingTime(), 125.f - 31.f / 60.f, 1e-3f);
    EXPECT_EQ(play.timer->text(), "02 : 04");
    EXPECT_EQ(heardClips(), std::vector<std::string>{"Start"});
}

TEST_F(GamePlayTest, TutorialShowsOnlyOnTheVeryFirstPlay) {
    // The store is empty here, so no level counts as open and the tutorial takes the place of the
    // panel.
    GamePlay& first = playLevel(0);
    EXPECT_TRUE(active(first.Tutorial));
    EXPECT_FALSE(active(first.Panel));
}

TEST_F(GamePlayTest, AnyOpenLevelSuppressesTheTutorial) {
    // The level played is still 0; the stored unlock index alone makes the difference.
    engine.store().setInt("UnlockedLevel_City", 1);
    GamePlay& play = playLevel(0);
    EXPECT_FALSE(active(play.Tutorial));
    EXPECT_TRUE(active(play.Panel));
}

TEST_F(GamePlayTest, TimeOutAtTheEndOfTheCountdown) {
    GameManager::sound = false;  // so the lose cue is heard at once
    engine.store().setInt("Cash", 40);
    GamePlay& play = playLevel(1, 1.f);
    // 59 frames leave 1/60 s of the one-second limit. The two frames that follow pass the end even
    // if the summed float steps come out slightly above zero after the 60th.
    frames(59);
    EXPECT_FALSE(active(play.TimeOverDG));
    frames(2);
    EXPECT_TRUE(active(play.TimeOverDG));
    EXPECT_EQ(play.timer->text(), "00 : 00");
    // Exactly zero and not slightly negative: the remaining time is clamped when it runs out. A
    // time-out also leaves the cash and the unlock key as they were.
    EXPECT_EQ(play.remainingTime(), 0.f);
    EXPECT_EQ(engine.clock().timeScale(), 0.0);
    EXPECT_FALSE(active(play.Crosshair));
    EXPECT_FALSE(active(play.ScoreParent));
    EXPECT_EQ(heardClips(), (std::vector<std::string>{"Start", "Lose"}));
    EXPECT_EQ(engine.store().getInt("Cash"), 40);
    EXPECT_FALSE(engine.store().hasKey("UnlockedLevel_City"));
}

TEST_F(GamePlayTest, ALevelWithoutTimeTimesOutOnTheFirstFrameAndKeepsTheTimerText) {
    // With a limit of 0 the time-out comes from the first update after StartGame, not from
    // StartGame itself, and no countdown value is written over the designer's text.
    GamePlay& play = playLevel(1, 0.f);
    EXPECT_FALSE(active(play.TimeOverDG));
    frames(1);
    EXPECT_TRUE(active(play.TimeOverDG));
    EXPECT_EQ(play.timer->text(), "designer timer");
    EXPECT_FALSE(play.countdownRunning());
}

TEST_F(GamePlayTest, PauseStopsTheCountdownAndResumeGoesOn) {
    GamePlay& play = playLevel(1, 10.f);
    frames(10);
    play.Pause();
    const float atPause = play.remainingTime();
    frames(120);
    // Exact equality is meant: during 120 paused frames, two seconds' worth, not even one step may
    // be subtracted.
    EXPECT_EQ(play.remainingTime(), atPause);
    EXPECT_TRUE(active(play.PauseDG));
    EXPECT_FALSE(active(play.Crosshair));
    EXPECT_TRUE(AudioSystem::of(engine)->paused());
    play.Resume();
    frames(1);
    EXPECT_LT(play.remainingTime(), atPause);
    EXPECT_FALSE(active(play.PauseDG));
    EXPECT_TRUE(active(play.Crosshair));
    EXPECT_FALSE(AudioSystem::of(engine)->paused());
}

TEST_F(GamePlayTest, KillsCountAndTheEnemyDownVoicePlaysAtKillsThatDivideTheEnemyCount) {
    GamePlay& play = buildLevel();
    frames(1);  // the cue player takes over; the level object stays inactive, so only these kills count
    // Kill numbers at which a clip was heard. One frame runs after each kill so that the cue is
    // played before the next comparison.
    std::vector<int> voicedAt;
    for (int kill = 1; kill <= EnemiesPerLevel; ++kill) {
        const std::size_t before = heard->played().size();
        play.UpdateKills();
        frames(1);
        if (heard->played().size() > before) {
            const std::string clip = heard->played().back().clip;
            EXPECT_TRUE(clip == "Down1" || clip == "Down2") << clip;
            voicedAt.push_back(kill);
        }
    }
    // These are the divisors of 12 without 12 itself, so the last kill stays silent although it
    // divides the count. Kill 5 gives no voice because 12 / 5 leaves a remainder.
    EXPECT_EQ(voicedAt, (std::vector<int>{1, 2, 3, 4, 6}));
    EXPECT_EQ(play.ZombiesKilled->text(), "12 / 12");
    EXPECT_FALSE(active(play.LevelCompleteDG)) << "counting kills never ends the level";
}

TEST_F(GamePlayTest, AKillTheSpawnerReportsIsCountedBehindTheCallBoundary) {
    engine.store().setInt("SelectedLevel", 1);
    GamePlay& play = buildLevel();
    const ObjectRef enemy = object("Enemy", false);
    const Ref<Spawner> spawner = play.Levels[1]->getComponent<Spawner>();
    spawner->Targets = {enemy};
    // One enemy at a time and one target, so the single report below empties the list of active
    // targets.
    spawner->maxActiveNpcs = 1;
    frames(1);
    play.StartGame();
    frames(2);  // the spawner starts and brings the enemy in at once
    ASSERT_TRUE(enemy->activeSelf());

    // Without its text the count fails as it shows the kill: one line, and the spawner goes on.
    engine.world().destroy(play.ZombiesKilled->gameObject().ref());
    frames(1);
    spawner->UnRegisterSpawnTarget(enemy);
    // The count is raised before the text is written, so the kill stays counted although showing
    // it fails. The error is logged once and does not travel back into the spawner, which still
    // drops the enemy from its active targets.
    EXPECT_EQ(play.killedzombie, 1);
    EXPECT_EQ(errorLines(), 1);
    EXPECT_TRUE(engine.log().contains(LogLevel::Error,
                                      "MissingReference in GamePlay.call UpdateKills on 'LevelController'"));
    EXPECT_TRUE(spawner->activeTargets().empty());
}

TEST_F(GamePlayTest, CreateModeSpawnersCountTheirWavesTowardsTheEnemies) {
    struct Case {
        bool instantiateTerrorists;
        const char* shown;
    };
    // With instantiateTerrorists set, the waves add to the spawner's own total: 5 + 4 + 6 = 15.
    // Without it the waves are ignored and the total stays 5.
    for (const Case c : {Case{true, "0 / 15"}, Case{false, "0 / 5"}}) {
        engine.store().setInt("SelectedLevel", 0);
        GamePlay& play = buildLevel();
        // Rewired before a second controller wakes, as a designer would have set them.
        Ref<Spawner> spawner = play.Levels[1]->getComponent<Spawner>();
        spawner->totalspawn = 5;
        spawner->instantiateTerrorists = c.instantiateTerrorists;
        spawner->waves = {Waves{{}, 4, 1, 0.f}, Waves{{}, 6, 1, 0.f}};
        // The first controller woke with level 0, before the spawner was rewired. The copy wakes
        // with level 1 and so counts the new spawner values.
        engine.store().setInt("SelectedLevel", 1);
        ObjectRef second = engine.world().instantiate(play.gameObject().ref());
        frames(1);
        EXPECT_EQ(second->getComponent<GamePlay>()->ZombiesKilled->text(), c.shown);
    }
}

TEST_F(GamePlayTest, CompletionPaysTheScoreAndShowsTheHeadshotBonus) {
    engine.store().setInt("Cash", 100);
    GamePlay& play = playLevel(1);
    // Set after playLevel, because waking the controller clears the count. Three headshots show as
    // 150, that is 50 each.
    GameManager::Headshots = 3;
    play.LevelCompleted();
    EXPECT_EQ(play.HeadshotText->text(), "150");
    EXPECT_EQ(play.ScoreText->text(), "500");
    EXPECT_EQ(play.TotalScoreText->text(), "650");
    // 100 in store plus the level's 500. The total of 650 on the panel includes the bonus, so text
    // and stored cash differ on purpose.
    EXPECT_EQ(engine.store().getInt("Cash"), 600) << "the bonus is shown, not paid";
    EXPECT_TRUE(active(play.LevelCompleteDG));
    EXPECT_TRUE(active(play.ScoreParent));
    EXPECT_FALSE(active(play.Crosshair));
    EXPECT_FALSE(active(play.EnvSound));
    EXPECT_EQ(engine.clock().timeScale(), 0.0);
    EXPECT_FALSE(play.countdownRunning());
}

TEST_F(GamePlayTest, ASecondCompletionInTheSamePlayShowsThePanelButPaysNothing) {
    GamePlay& play = playLevel(1);
    play.LevelCompleted();
    // Hidden by hand so that the check below proves the second call shows the panel again. A
    // second payment would make the cash 1000.
    play.LevelCompleteDG->setActive(false);
    play.LevelCompleted();
    EXPECT_TRUE(active(play.LevelCompleteDG));
    EXPECT_EQ(play.ScoreText->text(), "500");
    EXPECT_EQ(engine.store().getInt("Cash"), 500);
}

TEST_F(GamePlayTest, FailureShowsTheBonusButNoScoreAndWritesNothing) {
    GamePlay& play = playLevel(1);
    GameManager::Headshots = 3;
    play.LevelFailed();
    EXPECT_TRUE(active(play.LevelFailedDG));
    EXPECT_EQ(play.HeadshotText->text(), "150");
    EXPECT_EQ(play.ScoreText->text(), "0");
    EXPECT_EQ(play.TotalScoreText->text(), "150");
    // The key is missing altogether, not stored as 0: failure does not touch the store's cash.
    EXPECT_FALSE(engine.store().hasKey("Cash"));
    EXPECT_EQ(engine.clock().timeScale(), 0.0);
}

// Indexes count from 0, so 9 is the last of the ten levels. `open` is the highest open index
// stored before play, `storedAfter` the one expected after completing `played`.
struct UnlockCase {
    int open;
    int played;
    int storedAfter;
    bool gameComplete;
};

class GamePlayUnlockTest : public GamePlayTest, public ::testing::WithParamInterface<UnlockCase> {};

TEST_P(GamePlayUnlockTest, CompletingTheHighestOpenLevelOpensTheNextUpToTheLast) {
    const UnlockCase c = GetParam();
    GameManager::Mode = 2;
    GameManager::ChapterNo = 1;
    // Mode 2 with chapter 1 keeps its progress under this key, so both must be set before the
    // controller is used.
    engine.store().setInt("UnlockedLevel_Snow", c.open);
    GamePlay& play = playLevel(c.played);
    play.LevelCompleted();
    EXPECT_EQ(engine.store().getInt("UnlockedLevel_Snow"), c.storedAfter);
    EXPECT_TRUE(active(play.LevelCompleteDG));
    EXPECT_EQ(active(play.GameCompleteDG), c.gameComplete);
}

// 3 played at 3 opens 4, while replaying 2 leaves 3. Finishing 9 stays at 9 and shows the
// game-complete panel as well, which replaying 4 does not; 8 opens 9 without that panel, because
// the last level is still to be played.
INSTANTIATE_TEST_SUITE_P(OpenIndex, GamePlayUnlockTest,
                         ::testing::Values(UnlockCase{3, 3, 4, false}, UnlockCase{3, 2, 3, false},
                                           UnlockCase{9, 9, 9, true}, UnlockCase{9, 4, 9, false},
                                           UnlockCase{8, 8, 9, false}));

TEST_F(GamePlayTest, TheWaveModeKeyIsUsedWhateverTheChapter) {
    GameManager::Mode = 1;
    // The same chapter as in the unlock cases, to show that in mode 1 it has no say in the key.
    GameManager::ChapterNo = 1;
    GamePlay& play = playLevel(0);
    play.LevelCompleted();
    EXPECT_EQ(engine.store().getInt("UnlockedWave"), 1);
    EXPECT_FALSE(engine.store().hasKey("UnlockedLevel_Snow"));
}

TEST_F(GamePlayTest, DelayedCompletionPlaysThePraiseAtOnceAndWaitsOutAPause) {
    GamePlay& play = playLevel(1);
    play.DelayLevelComplete(1.f);
    frames(30);
    play.Pause();
    frames(120);
    EXPECT_FALSE(active(play.LevelCompleteDG)) << "the pending ending stands still while paused";
    play.Resume();
    // 30 + 25 unpaused frames are about 0.92 s, still short of the one-second delay; ten more
    // reach 65 frames and pass it. Were the 120 paused frames counted, the ending would be due
    // already.
    frames(25);
    EXPECT_FALSE(active(play.LevelCompleteDG));
    frames(10);
    EXPECT_TRUE(active(play.LevelCompleteDG));
    EXPECT_EQ(engine.store().getInt("Cash"), 500);
}

TEST_F(GamePlayTest, DelayedFailureRunsAfterItsDelay) {
    GamePlay& play = playLevel(1);
    play.DelayLevelFailed(2.f);
    // Two seconds are 120 frames: 115 are too few, 125 enough. The margin keeps float sums from
    // deciding the result.
    frames(115);
    EXPECT_FALSE(active(play.LevelFailedDG));
    frames(10);
    EXPECT_TRUE(active(play.LevelFailedDG));
}

TEST_F(GamePlayTest, AStoredLevelPastTheListsReturnsToTheMainMenu) {
    // Ten levels have indexes 0 to 9, so 10 is the first index past the lists.
    engine.store().setInt("SelectedLevel", 10);
    GamePlay& play = buildLevel();
    EXPECT_EQ(errorLines(), 1);
    EXPECT_TRUE(raisedEvents.empty());
    // Both calls must do nothing here: no level to open, no score to pay and no second error,
    // while the main menu is on its way.
    play.StartGame();
    play.LevelCompleted();
    frames(2);
    EXPECT_EQ(engine.scenes().activeSceneName(), "MainMenu");
    EXPECT_EQ(errorLines(), 1) << "nothing else fails on the way";
    EXPECT_FALSE(engine.store().hasKey("Cash"));
}

TEST_F(GamePlayTest, AStoredLevelTheSceneDoesNotHoldIsOneErrorAndReturnsToTheMainMenu) {
    engine.store().setInt("SelectedLevel", 3);
    GamePlay& play = buildLevel(90.f, 500, 3);
    ASSERT_EQ(errorLines(), 1);
    EXPECT_TRUE(engine.log().contains(LogLevel::Error, "selected level 3 is not played in this scene"));
    EXPECT_TRUE(raisedEvents.empty()) << "the intro cutscene is left alone";
    play.StartGame();
    for (const ObjectRef& level : play.Levels) {
        // The emptied slot is null, so the reference is tested before it is used.
        EXPECT_TRUE(!level || !level->activeSelf()) << "no other level is played in its place";
    }
    play.LevelCompleted();
    frames(2);
    EXPECT_EQ(engine.scenes().activeSceneName(), "MainMenu");
    EXPECT_EQ(errorLines(), 1) << "nothing else fails on the way";
    EXPECT_FALSE(engine.store().hasKey("Cash"));
}

TEST_F(GamePlayTest, NextLevelInTheWaveModeGoesThroughTheTransitionToItsScene) {
    struct Case {
        int level;
        const char* scene;
    };
    // Level 1 is followed by index 2, played in GamePlay_3. After level 9 the stored index becomes
    // 10, which has no level, so the main menu is loaded instead.
    for (const Case c : {Case{1, "GamePlay_3"}, Case{9, "MainMenu"}}) {
        SCOPED_TRACE(c.level);
        GameManager::Mode = 1;
        GamePlay& play = playLevel(c.level);
        play.LevelCompleted();
        play.Next_Level();
        EXPECT_EQ(engine.store().getInt("SelectedLevel"), c.level + 1);
        // Completion stopped time; Next_Level starts it again at once, before the transition has
        // run.
        EXPECT_EQ(engine.clock().timeScale(), 1.0);
        frames(10);
        EXPECT_EQ(engine.scenes().activeSceneName(), c.scene);
        EXPECT_EQ(backgroundLoads, std::vector<std::string>{c.scene}) << "behind the loading screen";
        // The engine is shared by both passes, so the list must be emptied for the second
        // comparison to see one load.
        backgroundLoads.clear();
    }
}

TEST_F(GamePlayTest, NextLevelAfterTheLastChapterLevelLoadsTheMainMenuDirectly) {
    GameManager::Mode = 2;
    GamePlay& play = playLevel(9);
    play.Next_Level();
    // The index is stored even though no level 10 exists; the way to the main menu does not set it
    // back.
    EXPECT_EQ(engine.store().getInt("SelectedLevel"), 10);
    frames(1);
    EXPECT_EQ(engine.scenes().activeSceneName(), "MainMenu");
    EXPECT_TRUE(backgroundLoads.empty()) << "no loading screen";
}

TEST_F(GamePlayTest, NextLevelInAChapterReloadsTheSameScene) {
    GameManager::Mode = 2;
    GamePlay& play = playLevel(4);
    play.Next_Level();
    frames(1);
    EXPECT_EQ(engine.scenes().activeSceneName(), "Level");
    // The test made this object itself, so it is not part of the stored scene. Its absence proves
    // a reload, which the unchanged scene name cannot show.
    EXPECT_FALSE(engine.world().find("LevelController")) << "the scene was loaded afresh";
    EXPECT_TRUE(backgroundLoads.empty()) << "no loading screen";
    EXPECT_EQ(engine.store().getInt("SelectedLevel"), 5);
}

TEST_F(GamePlayTest, RestartReloadsTheActiveSceneThroughTheTransition) {
    GamePlay& play = playLevel(1);
    play.LevelFailed();
    play.Restart();
    // LevelFailed set the time scale to 0, and Restart must undo that before the scene is loaded
    // again.
    EXPECT_EQ(engine.clock().timeScale(), 1.0);
    frames(10);
    EXPECT_EQ(engine.scenes().activeSceneName(), "Level");
    EXPECT_FALSE(engine.world().find("LevelController")) << "the scene was loaded afresh";
    EXPECT_EQ(backgroundLoads, std::vector<std::string>{"Level"});
    EXPECT_EQ(engine.store().getInt("SelectedLevel"), 1);
}

TEST_F(GamePlayTest, MainMenuGoesThroughTheTransition) {
    GamePlay& play = playLevel(1);
    play.MainMenu();
    frames(10);
    EXPECT_EQ(engine.scenes().activeSceneName(), "MainMenu");
    EXPECT_EQ(backgroundLoads, std::vector<std::string>{"MainMenu"});
    EXPECT_EQ(engine.store().getInt("SelectedLevel"), 1);
}

TEST_F(GamePlayTest, TheSensitivitySliderSetsTheLookControlAndIsStored) {
    GamePlay& play = playLevel(1);
    ObjectRef sliderObject = object("SensitivitySlider", true);
    Ref<Slider> slider = sliderObject->addComponent<Slider>();
    // Sets the value without telling listeners, so the change seen below comes from
    // SetSensitivity, which takes the slider's object and not a number.
    slider->setValueWithoutNotify(0.5f);
    const float value = slider->value();
    ASSERT_EQ(value, 0.5f) << "differs from the look control's stored start value of 0";
    play.SetSensitivity(sliderObject);
    EXPECT_EQ(play.mouseScript->sensitivity, value);
    EXPECT_EQ(play.mouseScript->sensitivityAmount, value);
    EXPECT_EQ(engine.store().getFloat("Sensitivity"), value);
}

TEST_F(GamePlayTest, RateUsOpensTheStorePage) {
    GamePlay& play = playLevel(1);
    play.RateUs();
    // Fatal, because the next line reads element 0.
    ASSERT_EQ(engine.platform().openedUrls().size(), 1u);
    EXPECT_EQ(engine.platform().openedUrls()[0], GameSettings::DefaultStorePage);
}

}  // namespace
}  // namespace salvo::testing
