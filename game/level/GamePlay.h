#pragma once
// The level controller every level scene holds: picks the stored level, places the player, runs the
// countdown and the kill counter, owns pause, restart, menu and next-level commands, and ends the level by
// completion (score, cash, next level opened), failure or time-out.

#include <string>
#include <utility>

#include "engine/handle/List.h"
#include "engine/handle/Ref.h"
#include "engine/routine/Routine.h"
#include "engine/scene/Behaviour.h"
#include "engine/scene/TypeBuilder.h"
#include "engine/ui/Text.h"
#include "game/level/LevelStats.h"
#include "game/level/LoadingTransition.h"
#include "game/mission/HelicopterCutscene.h"
#include "game/mission/KillListener.h"
#include "kits/player/MouseLook.h"
#include "kits/player/PlayerDeathListener.h"

namespace salvo {

// How the level ended so far, for whoever reports the play (the command line's summary, tests).
enum class LevelOutcome { Running, Completed, Failed, TimeOver };

std::string_view toString(LevelOutcome outcome);

class GamePlay : public Behaviour, public PlayerDeathListener, public KillListener {
  public:
    List<ObjectRef> Levels;
    List<LevelStats> _levelStats;
    List<ObjectRef> PlayerPos;  // start poses, one per level index
    ObjectRef Player;
    Ref<Text> timer;
    Ref<Text> ZombiesKilled;
    Ref<Text> LevelStory;
    Ref<Text> PauseText;  // kept for the scenes that set it; the controller never reads it
    Ref<Text> HeadshotText;
    Ref<Text> ScoreText;
    Ref<Text> TotalScoreText;
    ObjectRef LevelCompleteDG;
    ObjectRef GameCompleteDG;
    ObjectRef PauseDG;
    ObjectRef TimeOverDG;
    ObjectRef ObjectiveDG;
    ObjectRef LevelFailedDG;
    ObjectRef RateUsDG;  // kept for the scenes that set it; RateUs opens the store page instead
    ObjectRef ScoreParent;
    int killedzombie = 0;
    ObjectRef Crosshair;
    ObjectRef Tutorial;
    ObjectRef Panel;
    ObjectRef EnvSound;
    Ref<MouseLook> mouseScript;
    Ref<HelicopterCutscene> Cutscene;

    GamePlay() = default;
    GamePlay(const GamePlay&) = default;

    void awake() override;
    void start() override;
    void update() override;

    void StartGame();
    void UpdateKills();
    // Wired to the slider's change event with the slider object as the fixed argument.
    void SetSensitivity(ObjectRef slider);
    void Pause();
    void Resume();
    void Restart();
    void MainMenu();
    void Next_Level();
    void RateUs();
    void DelayLevelComplete(float delaytime);
    void DelayLevelFailed(float delaytime);
    void LevelCompleted();
    void LevelFailed();

    // The player kit's and the spawner's reports, taken as the operations they stand for.
    void playerDied(float failDelay) override { callGuarded<&GamePlay::DelayLevelFailed>(failDelay); }
    void enemyKilled() override { callGuarded<&GamePlay::UpdateKills>(); }

    Routine loadingcircles(std::string scene) { return loadingTransition(*this, std::move(scene), {}); }

    // The countdown's text for `secs` remaining: "mm : ss", minutes padded to at least two digits.
    static std::string timerText(float secs);

    int selectedLevel() const { return SelectedLevels; }
    int totalEnemies() const { return totalEnemy; }
    // The latest ending shown; a failure after a completion (or the other way round) replaces it.
    LevelOutcome outcome() const { return outcome_; }
    // What completion has paid into the purse in this play (0 until it has).
    int scorePaid() const { return scorePaid_ ? _levelStats[SelectedLevels].LevelScore : 0; }
    // The result panel's head-shot bonus: shown, never paid.
    static int headshotBonus();
    bool levelFitsScene() const { return !unfit_; }
    float remainingTime() const { return totalTime; }
    bool countdownRunning() const { return timecheck; }

    static void describe(TypeBuilder<GamePlay>& type) {
        type.field("Levels", &GamePlay::Levels)
            .field("_levelStats", &GamePlay::_levelStats)
            .field("PlayerPos", &GamePlay::PlayerPos)
            .field("Player", &GamePlay::Player)
            .field("timer", &GamePlay::timer)
            .field("ZombiesKilled", &GamePlay::ZombiesKilled)
            .field("LevelStory", &GamePlay::LevelStory)
            .field("PauseText", &GamePlay::PauseText)
            .field("HeadshotText", &GamePlay::HeadshotText)
            .field("ScoreText", &GamePlay::ScoreText)
            .field("TotalScoreText", &GamePlay::TotalScoreText)
            .field("LevelCompleteDG", &GamePlay::LevelCompleteDG)
            .field("GameCompleteDG", &GamePlay::GameCompleteDG)
            .field("PauseDG", &GamePlay::PauseDG)
            .field("TimeOverDG", &GamePlay::TimeOverDG)
            .field("ObjectiveDG", &GamePlay::ObjectiveDG)
            .field("LevelFailedDG", &GamePlay::LevelFailedDG)
            .field("RateUsDG", &GamePlay::RateUsDG)
            .field("ScoreParent", &GamePlay::ScoreParent)
            .field("killedzombie", &GamePlay::killedzombie)
            .field("Crosshair", &GamePlay::Crosshair)
            .field("Tutorial", &GamePlay::Tutorial)
            .field("Panel", &GamePlay::Panel)
            .field("EnvSound", &GamePlay::EnvSound)
            .field("mouseScript", &GamePlay::mouseScript)
            .field("Cutscene", &GamePlay::Cutscene)
            .operation<&GamePlay::StartGame>("StartGame")
            .operation<&GamePlay::UpdateKills>("UpdateKills")
            .operation<&GamePlay::SetSensitivity>("SetSensitivity")
            .operation<&GamePlay::Pause>("Pause")
            .operation<&GamePlay::Resume>("Resume")
            .operation<&GamePlay::Restart>("Restart")
            .operation<&GamePlay::MainMenu>("MainMenu")
            .operation<&GamePlay::Next_Level>("Next_Level")
            .operation<&GamePlay::RateUs>("RateUs")
            .operation<&GamePlay::DelayLevelComplete>("DelayLevelComplete")
            .operation<&GamePlay::DelayLevelFailed>("DelayLevelFailed")
            .operation<&GamePlay::LevelCompleted>("LevelCompleted")
            .operation<&GamePlay::LevelFailed>("LevelFailed")
            .operation<&GamePlay::loadingcircles>("loadingcircles");
    }

  private:
    void Time_Over();
    void UpdateTimer(float secs);
    void Level_Story();
    void showKills();
    void setAudioPaused(bool paused);
    // Whether the stored level index fits every designer list; checked once at set-up.
    bool levelFits() const;

    int SelectedLevels = 0;
    bool timecheck = false;
    // Read by nothing: gamestarted is set when play starts, levelcompleted and ignore are never set.
    [[maybe_unused]] bool levelcompleted = false;
    bool gamestarted = false;
    [[maybe_unused]] bool ignore = false;
    float totalTime = 0.f;  // scaled seconds left on the countdown
    std::string unlockedLevel;
    int totalEnemy = 0;
    // A stored index outside the designer lists: the controller stays inert while the menu loads.
    bool unfit_ = false;
    // The score is paid out once per play, however often completion is requested.
    bool scorePaid_ = false;
    LevelOutcome outcome_ = LevelOutcome::Running;
};

}  // namespace salvo
