/*
 * Runs one level from set-up to result. awake reads the stored level index and prepares the
 * player, countdown and enemy total; start shows the objective; StartGame activates the level and
 * lets update count down. Play ends in LevelCompleted, LevelFailed or Time_Over, which record the
 * outcome, stop the countdown and set the time scale to 0. An index that cannot be played sets
 * unfit_, which start, update, StartGame and LevelCompleted test before doing anything.
 */
#include "game/level/GamePlay.h"

#include <algorithm>
#include <cmath>
#include <string>

#include <fmt/format.h>

#include "engine/audio/AudioSystem.h"
#include "engine/content/SceneManager.h"
#include "engine/runtime/Engine.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Transform.h"
#include "engine/scene/World.h"
#include "engine/store/PreferenceStore.h"
#include "engine/ui/Slider.h"
#include "game/frontend/AnimatedDailog.h"
#include "game/level/GameManager.h"
#include "game/level/GameSettings.h"
#include "game/level/Purse.h"
#include "game/level/SoundCall.h"
#include "game/level/StoredKeys.h"
#include "game/level/WaveScenes.h"
#include "game/mission/Spawner.h"

namespace salvo {

namespace {

constexpr int HeadshotBonus = 50;
// Open level indices stop at the last of the ten levels.
constexpr int LastOpenIndex = 8;
constexpr int LastLevel = 9;

// The shared player is dereferenced unchecked, so it has to exist before a command that plays a
// cue runs.
SoundCall& cues() {
    return *SoundCall::instance;
}

// The wave level's scene; 10 is past the last level, and back to the menu.
std::string waveScene(int nextIndex) {
    // Any other index goes to waveLevelScene; Next_Level starts no load when the name comes back
    // empty.
    return nextIndex == LastLevel + 1 ? std::string("MainMenu") : waveLevelScene(nextIndex);
}

}  // namespace

std::string_view toString(LevelOutcome outcome) {
    switch (outcome) {
        case LevelOutcome::Running:
            return "running";
        case LevelOutcome::Completed:
            return "completed";
        case LevelOutcome::Failed:
            return "failed";
        case LevelOutcome::TimeOver:
            return "time over";
    }
    // Reached only by a value outside the four enumerators, since each of those returns above.
    return "running";
}

int GamePlay::headshotBonus() {
    // Three head shots give 3 * 50 = 150.
    return GameManager::Headshots * HeadshotBonus;
}

std::string GamePlay::timerText(float secs) {
    // update can subtract past zero before it clamps, so a negative time has to read 00 : 00.
    const double remaining = secs < 0.f ? 0.0 : static_cast<double>(secs);
    long long minutes = static_cast<long long>(std::floor(remaining / 60.0));
    // Halves go to the even neighbour, as the default rounding mode does.
    long long seconds = static_cast<long long>(std::nearbyint(std::fmod(remaining, 60.0)));
    // Rounding can produce a full minute: 119.6 leaves 59.6 seconds, which round to 60, and the
    // carry gives 02 : 00 instead of 01 : 60.
    if (seconds == 60) {
        seconds = 0;
        ++minutes;
    }
    return fmt::format("{:02} : {:02}", minutes, seconds);
}

bool GamePlay::levelFits() const {
    // One index serves all three lists, so the shortest sets the limit: with 10 levels, 10 stats
    // and 9 poses, index 9 does not fit.
    return SelectedLevels >= 0 && SelectedLevels < Levels.count() && SelectedLevels < _levelStats.count() &&
           SelectedLevels < PlayerPos.count();
}

void GamePlay::awake() {
    PreferenceStore& store = engine().store();
    SelectedLevels = store.getInt(StoredKeys::SelectedLevel, 0);
    // Kept for LevelCompleted, which reads and raises the open-level counter under this key.
    unlockedLevel = std::string(StoredKeys::openLevelKey(GameManager::Mode, GameManager::ChapterNo));
    if (!levelFits()) {
        // A stored index past the lists (10 after moving on from the last level) has no level to play here.
        unfit_ = true;
        engine().log().error(fmt::format(
            "GamePlay: selected level {} does not fit this scene's {} levels; returning to the main menu",
            SelectedLevels, std::min({Levels.count(), _levelStats.count(), PlayerPos.count()})));
        SceneManager::of(engine()).loadScene("MainMenu");
        return;
    }
    // levelFits has passed, so the index is in range here; an empty slot would otherwise be
    // dereferenced below for the pose or the spawner.
    if (!Levels[SelectedLevels] || !PlayerPos[SelectedLevels]) {
        // A wave-mode scene holds only the levels it plays; the other slots of its lists are empty.
        unfit_ = true;
        engine().log().error(
            fmt::format("GamePlay: selected level {} is not played in this scene; returning to the main menu",
                        SelectedLevels));
        SceneManager::of(engine()).loadScene("MainMenu");
        return;
    }
    if (SelectedLevels != 0) {
        Cutscene->OnCall_3.raise(engine());
    }
    // The count is static and survives scene loads, so without this the previous play's head shots
    // would enter this level's bonus.
    GameManager::Headshots = 0;
    if (const ObjectRef sound = engine().world().findWithTag("sound")) {
        engine().world().destroy(sound);
    }
    totalTime = _levelStats[SelectedLevels].totaltime;
    const Transform& pose = PlayerPos[SelectedLevels]->transform();
    Player->transform().setPosition(pose.position());
    Player->transform().setRotation(pose.rotation());
    // The level object is normally still inactive: this is the spawner's designer count, before its own
    // start-up can change it.
    const Ref<Spawner> spawner = Levels[SelectedLevels]->getComponent<Spawner>();
    totalEnemy = spawner->totalspawn;
    // Waves count only when this flag is set: a totalspawn of 5 with waves of 3 and 4 gives 12
    // enemies, and 5 without the flag.
    if (spawner->instantiateTerrorists) {
        for (const Waves& wave : spawner->waves) {
            totalEnemy += wave.SpawnAmount;
        }
    }
}

void GamePlay::start() {
    if (unfit_) {
        return;
    }
    showKills();
    ObjectiveDG->setActive(true);
    if (GameManager::sound) {
        setAudioPaused(false);
    }
    Level_Story();
}

void GamePlay::update() {
    if (unfit_) {
        return;
    }
    if (timecheck && totalTime > 0.f) {
        totalTime -= static_cast<float>(engine().clock().deltaTime());
        UpdateTimer(totalTime);
    }
    // Tested after the subtraction, so the frame that crosses zero also ends the level. Time_Over
    // clears timecheck, which keeps this from running again. A level with a totaltime of 0 ends at
    // the first update after StartGame.
    if (totalTime <= 0.f && timecheck) {
        totalTime = 0.f;
        engine().clock().setTimeScale(0.0);
        Time_Over();
    }
}

void GamePlay::Level_Story() {
    const Ref<AnimatedDailog> dialog = LevelStory->gameObject().getComponent<AnimatedDailog>();
    // Replaces the dialog's first text, so its list needs at least one entry in the scene; further
    // entries are still typed after it.
    dialog->Strings[0] = _levelStats[SelectedLevels].LevelStory;
}

void GamePlay::showKills() {
    ZombiesKilled->setText(fmt::format("{} / {}", killedzombie, totalEnemy));
}

void GamePlay::setAudioPaused(bool paused) {
    AudioSystem::of(engine())->setPaused(paused);
}

void GamePlay::UpdateTimer(float secs) {
    timer->setText(timerText(secs));
}

void GamePlay::StartGame() {
    if (unfit_) {
        return;
    }
    ObjectiveDG->setActive(false);
    engine().clock().setTimeScale(1.0);
    // Set to true only here, so the countdown stands still while the objective is on show.
    timecheck = true;
    Levels[SelectedLevels]->setActive(true);
    gamestarted = true;
    cues().PlaySound(cues().StartSound);
    if (SelectedLevels == 0) {
        const PreferenceStore& store = engine().store();
        // Progress under a single one of these keys is enough to skip the tutorial.
        const bool firstPlay = store.getInt(StoredKeys::UnlockedLevel_Snow, 0) == 0 &&
                               store.getInt(StoredKeys::UnlockedWave, 0) == 0 &&
                               store.getInt(StoredKeys::UnlockedLevel_City, 0) == 0;
        if (firstPlay) {
            Tutorial->setActive(true);
            Panel->setActive(false);
        }
    }
}

void GamePlay::UpdateKills() {
    ++killedzombie;
    showKills();
    // A voice plays when the kill count divides the total, the last kill excepted: with 12
    // enemies, after kills 1, 2, 3, 4 and 6. The increment comes first, so a count that starts at
    // 0 never divides by zero.
    if (killedzombie != totalEnemy && totalEnemy % killedzombie == 0) {
        const List<AudioClipRef>& voices = cues().EnemyDown;
        cues().PlaySound(voices[engine().random().range(0, voices.count())]);
    }
}

void GamePlay::SetSensitivity(ObjectRef slider) {
    const float value = slider->getComponent<Slider>()->value();
    mouseScript->sensitivity = value;
    mouseScript->sensitivityAmount = value;
    engine().store().setFloat(StoredKeys::Sensitivity, value);
}

void GamePlay::Pause() {
    cues().PlaySound(cues().PauseSound);
    engine().clock().setTimeScale(0.0);
    PauseDG->setActive(true);
    setAudioPaused(true);
    Crosshair->setActive(false);
}

void GamePlay::Resume() {
    cues().PlaySound(cues().ClickSound[0]);
    engine().clock().setTimeScale(1.0);
    PauseDG->setActive(false);
    // Pause stops the audio whatever this switch says; with the switch off it stays stopped after
    // resuming.
    if (GameManager::sound) {
        setAudioPaused(false);
    }
    Crosshair->setActive(true);
}

void GamePlay::Time_Over() {
    outcome_ = LevelOutcome::TimeOver;
    timecheck = false;
    if (GameManager::sound) {
        setAudioPaused(true);
    }
    TimeOverDG->setActive(true);
    engine().clock().setTimeScale(0.0);
    cues().PlaySound(cues().LoseSound);
    Crosshair->setActive(false);
}

void GamePlay::DelayLevelComplete(float delaytime) {
    cues().PlaySound(cues().GoodJobTeam);
    // Only schedules the ending: until the delay has passed the outcome is unchanged and the
    // countdown is not stopped.
    invoke<&GamePlay::LevelCompleted>(delaytime);
}

void GamePlay::DelayLevelFailed(float delaytime) {
    invoke<&GamePlay::LevelFailed>(delaytime);
}

void GamePlay::LevelCompleted() {
    if (unfit_) {
        return;
    }
    outcome_ = LevelOutcome::Completed;
    timecheck = false;
    cues().PlaySound(cues().WinSound);
    PreferenceStore& store = engine().store();
    const int open = store.getInt(unlockedLevel, 0);
    // The stored value is the highest opened index, and only completing that very level moves it
    // on: finishing 3 with 3 open stores 4, while replaying 1 changes nothing. Finishing 8 stores
    // 9, where it stops rising; finishing 9 then shows the game-complete panel as well.
    if (open > LastOpenIndex) {
        LevelCompleteDG->setActive(true);
        if (SelectedLevels == open) {
            GameCompleteDG->setActive(true);
        }
    } else {
        if (SelectedLevels == open) {
            store.setInt(unlockedLevel, open + 1);
        }
        LevelCompleteDG->setActive(true);
    }
    ScoreParent->setActive(true);
    const int score = _levelStats[SelectedLevels].LevelScore;
    const int bonus = headshotBonus();
    HeadshotText->setText(std::to_string(bonus));
    ScoreText->setText(std::to_string(score));
    TotalScoreText->setText(std::to_string(Purse::saturatingAdd(score, bonus)));
    // A second completion request in the same play (two wired events, say) shows the panel again only.
    if (!scorePaid_) {
        scorePaid_ = true;
        Purse::add(store, score);
    }
    engine().clock().setTimeScale(0.0);
    Crosshair->setActive(false);
    EnvSound->setActive(false);
}

void GamePlay::LevelFailed() {
    outcome_ = LevelOutcome::Failed;
    LevelFailedDG->setActive(true);
    ScoreParent->setActive(true);
    // The bonus alone makes up the total shown; a failure changes neither the purse nor the open
    // level.
    const int bonus = headshotBonus();
    HeadshotText->setText(std::to_string(bonus));
    ScoreText->setText("0");
    TotalScoreText->setText(std::to_string(bonus));
    cues().PlaySound(cues().LoseSound);
    timecheck = false;
    engine().clock().setTimeScale(0.0);
    Crosshair->setActive(false);
    EnvSound->setActive(false);
}

void GamePlay::Restart() {
    // Pausing and the result panels leave the time scale at 0, so it is put back before the scene
    // loads again. The stored level index is untouched, which makes awake pick the same level.
    engine().clock().setTimeScale(1.0);
    if (GameManager::sound) {
        setAudioPaused(false);
    }
    cues().PlaySound(cues().ClickSound[0]);
    startRoutine<&GamePlay::loadingcircles>(SceneManager::of(engine()).activeSceneName());
}

void GamePlay::MainMenu() {
    if (GameManager::sound) {
        setAudioPaused(false);
    }
    cues().PlaySound(cues().ClickSound[0]);
    startRoutine<&GamePlay::loadingcircles>("MainMenu");
}

void GamePlay::Next_Level() {
    cues().PlaySound(cues().NextSound[0]);
    engine().clock().setTimeScale(1.0);
    if (GameManager::sound) {
        setAudioPaused(false);
    }
    const int next = SelectedLevels + 1;
    // Stored before any load starts, because the next scene's awake takes its level from here.
    engine().store().setInt(StoredKeys::SelectedLevel, next);
    if (GameManager::Mode != 1) {
        // Outside mode 1 the active scene is loaded again and its awake picks the new index. After
        // index 9 the menu loads instead, and the store is left holding 10, which awake turns away
        // if it does not fit the lists.
        if (SelectedLevels == LastLevel) {
            SceneManager::of(engine()).loadScene("MainMenu");
        } else {
            SceneManager::of(engine()).loadScene(SceneManager::of(engine()).activeSceneBuildIndex());
        }
    } else if (const std::string scene = waveScene(next); !scene.empty()) {
        startRoutine<&GamePlay::loadingcircles>(scene);
    }
    Crosshair->setActive(false);
}

void GamePlay::RateUs() {
    // The settings system is optional: without it the built-in default page opens.
    const GameSettings* settings = engine().system<GameSettings>();
    engine().platform().openUrl(settings != nullptr ? settings->storePageUrl
                                                    : std::string(GameSettings::DefaultStorePage));
}

}  // namespace salvo
