#pragma once
// Keeps the score of an autoplay run, one row per level played, for its output lines: the level
// controller's outcome, kills and pay as they stood when the level scene was left, the scaled seconds
// from the level's loading to its end, the shots the player fired and those that struck an enemy, the
// head shots, and the purse after the level. It watches the game the way the run's report does; the
// player itself never reads it.

#include <optional>
#include <vector>

#include "autoplay/report/LevelJourney.h"
#include "autoplay/report/LevelRow.h"
#include "engine/core/EngineSystem.h"
#include "engine/handle/Ref.h"
#include "game/level/GamePlay.h"

namespace salvo {

class AutoplayBot;
class Engine;
struct TraceEvent;

class LevelTally : public EngineSystem {
  public:
    // With `journeys`, each level's journey is sampled too, for the report's pictures.
    LevelTally(Engine& engine, const AutoplayBot& bot, bool journeys = false)
        : engine_(engine), bot_(bot), sampleJourneys_(journeys) {}

    void sceneLoaded() override;
    void sceneUnloading() override;
    void endFrame() override;
    // Each trace event of the run (shots, wounds, head shots).
    void observe(const TraceEvent& event);

    // The rows of the levels left so far, and of the one under way (as it stands) once `finish` is called.
    const std::vector<LevelRow>& rows() const { return rows_; }
    // The place in the player's list of the level each row is of.
    const std::vector<std::size_t>& rowLevels() const { return rowLevels_; }
    // Each row's journey (empty ones without `journeys`).
    const std::vector<LevelJourney>& journeys() const { return journeys_; }
    void finish();

  private:
    void close();

    Engine& engine_;
    const AutoplayBot& bot_;
    Ref<GamePlay> controller_;
    std::optional<LevelRow> current_;
    std::size_t currentIndex_ = 0;
    double loadedAt_ = 0.0;
    bool ended_ = false;
    bool shotPending_ = false;  // the last shot named what it hit; the wound that follows is its hit
    std::vector<LevelRow> rows_;
    std::vector<std::size_t> rowLevels_;
    bool sampleJourneys_ = false;
    LevelJourney journey_;
    std::vector<LevelJourney> journeys_;
};

}  // namespace salvo
