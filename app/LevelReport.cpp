/*
 * Keeps a running copy of the level controller's numbers and turns it into one line of text. The
 * stored progress is read once at construction, which must therefore come before the run, and
 * again when summary is called. In between, sceneLoaded starts a new snapshot for each scene that
 * has a controller, and endFrame refreshes it.
 */
#include "app/LevelReport.h"

#include <fmt/format.h>

#include "engine/content/SceneManager.h"
#include "engine/runtime/Engine.h"
#include "engine/scene/World.h"
#include "engine/store/PreferenceStore.h"
#include "game/level/GameManager.h"
#include "game/level/Purse.h"
#include "game/level/StoredKeys.h"

namespace salvo {

// A value that was never stored reads as 0, so a fresh store compares as level 0 everywhere.
StoredProgress StoredProgress::read(Engine& engine) {
    const PreferenceStore& store = engine.store();
    return {Purse::balance(store), store.getInt(StoredKeys::UnlockedWave, 0),
            store.getInt(StoredKeys::UnlockedLevel_Snow, 0), store.getInt(StoredKeys::UnlockedLevel_City, 0)};
}

int StoredProgress::openLevel(int mode, int chapterNo) const {
    const std::string_view key = StoredKeys::openLevelKey(mode, chapterNo);
    // Any key other than the first two counts as the city chapter's.
    return key == StoredKeys::UnlockedWave         ? openWave
           : key == StoredKeys::UnlockedLevel_Snow ? openSnow
                                                   : openCity;
}

void LevelReport::sceneLoaded() {
    // A scene without a controller, such as a menu, leaves level_ alone, so the level played
    // before it is still reported.
    controller_ = engine_.world().findObjectOfType<GamePlay>();
    if (controller_) {
        level_ = LevelSnapshot{};
        level_->scene = engine_.scenes().activeSceneName();
        // Fills the snapshot at once, so a run that ends before its first full frame still has
        // real numbers.
        endFrame();
    }
}

void LevelReport::endFrame() {
    if (!controller_) {
        return;
    }
    // The scene's name was taken when it loaded; each frame only the level's numbers change.
    const GamePlay& play = *controller_;
    // level_ is set whenever controller_ is, so it holds a value here.
    LevelSnapshot& l = *level_;
    l.level = play.selectedLevel();
    l.fits = play.levelFitsScene();
    l.outcome = play.outcome();
    l.kills = play.killedzombie;
    l.totalEnemies = play.totalEnemies();
    l.scorePaid = play.scorePaid();
    l.headshotBonus = GamePlay::headshotBonus();
}

std::string LevelReport::summary() const {
    if (!level_) {
        return {};
    }
    const LevelSnapshot& l = *level_;
    const StoredProgress after = StoredProgress::read(engine_);
    // The mode and chapter as the run ended: a run that starts in the menus chooses them on the way.
    const int mode = GameManager::Mode;
    const int chapter = GameManager::ChapterNo;
    const std::string progress =
        fmt::format("cash {} -> {} | open level {} -> {}", before_.cash, after.cash,
                    before_.openLevel(mode, chapter), after.openLevel(mode, chapter));
    // Outcome and kills mean nothing for a level the scene does not have, but the progress is
    // still shown.
    if (!l.fits) {
        return fmt::format("level {} of {} | no such level | {}", l.level, l.scene, progress);
    }
    return fmt::format("level {} of {} | {} | kills {} / {} | score {} | head-shot bonus {} | {}", l.level,
                       l.scene, toString(l.outcome), l.kills, l.totalEnemies, l.scorePaid, l.headshotBonus,
                       progress);
}

}  // namespace salvo
