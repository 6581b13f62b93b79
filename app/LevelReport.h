#pragma once
// What `salvo play` prints about the level it ran: how it ended, the kills, what was scored and paid, and
// the stored progress before and after. The report follows the scene's level controller frame by frame,
// so a level that was left (next level, restart, menu) is still reported as it stood when it was left.

#include <optional>
#include <string>

#include "engine/core/EngineSystem.h"
#include "engine/handle/Ref.h"
#include "game/level/GamePlay.h"

namespace salvo {

class Engine;

// The stored progress the report compares: the purse and the open level index of every mode and chapter.
// All are kept because the run may choose its mode and chapter only later, in the menus.
struct StoredProgress {
    int cash = 0;
    int openWave = 0;
    int openSnow = 0;
    int openCity = 0;

    // The open level index of that mode and chapter, by the key the level controller writes.
    int openLevel(int mode, int chapterNo) const;
    static StoredProgress read(Engine& engine);
};

// A level controller as it stood at the end of a frame.
struct LevelSnapshot {
    std::string scene;
    int level = 0;
    bool fits = true;
    LevelOutcome outcome = LevelOutcome::Running;
    int kills = 0;
    int totalEnemies = 0;
    int scorePaid = 0;
    int headshotBonus = 0;
};

class LevelReport : public EngineSystem {
  public:
    explicit LevelReport(Engine& engine) : engine_(engine), before_(StoredProgress::read(engine)) {}

    void sceneLoaded() override;
    void endFrame() override;

    // The last level controller seen, if any scene had one.
    const std::optional<LevelSnapshot>& level() const { return level_; }
    // One line: "level 0 of GamePlay_1 | completed | kills 12 / 12 | score 500 | head-shot bonus 150 |
    // cash 0 -> 500 | open level 0 -> 1"; empty when no level was played.
    std::string summary() const;

  private:
    Engine& engine_;
    StoredProgress before_;
    Ref<GamePlay> controller_;
    std::optional<LevelSnapshot> level_;
};

}  // namespace salvo
