/*
 * Fills one row while a level scene is up, from two sources: the level controller and store polled
 * each frame, and trace events counted as they arrive. Loading a scene opens the row, and
 * unloading it or finishing the run takes a last reading and files it. Without a controller or a
 * current row, polling does nothing.
 */
#include "autoplay/LevelTally.h"

#include <string>

#include "autoplay/AutoplayBot.h"
#include "engine/runtime/Engine.h"
#include "engine/scene/World.h"
#include "game/level/Purse.h"

namespace salvo {

void LevelTally::sceneLoaded() {
    controller_ = engine_.world().findObjectOfType<GamePlay>();
    // A finished run is turned away before its level index is used to look into the plan.
    if (!controller_ || bot_.finished()) {
        controller_ = {};
        return;
    }
    currentIndex_ = bot_.levelIndex();
    const LevelChoice& choice = bot_.plan()[currentIndex_];
    current_ = LevelRow{choice.mode, choice.chapter, choice.level, "running", 0.0, 0, 0, 0, 0, 0, 0, 0};
    loadedAt_ = engine_.clock().time();
    journey_ = LevelJourney{};
    ended_ = false;
    shotPending_ = false;
    endFrame();
}

void LevelTally::endFrame() {
    if (!controller_ || !current_) {
        return;
    }
    if (sampleJourneys_) {
        journey_.sample(engine_);
    }
    const GamePlay& play = *controller_;
    LevelRow& row = *current_;
    if (!play.levelFitsScene()) {
        row.outcome = "no such level";
        return;
    }
    row.kills = play.killedzombie;
    row.totalEnemies = play.totalEnemies();
    row.score = play.scorePaid();
    row.cash = Purse::balance(engine_.store());
    // Outcome and time freeze on the first frame that is no longer running; kills, score and cash
    // go on being updated until the scene is left.
    if (!ended_) {
        row.simulatedSeconds = engine_.clock().time() - loadedAt_;
        row.outcome = std::string(toString(play.outcome()));
        ended_ = play.outcome() != LevelOutcome::Running;
    }
}

void LevelTally::observe(const TraceEvent& event) {
    if (!current_ || ended_) {
        return;
    }
    if (event.kind == "player.shot") {
        ++current_->shotsFired;
        shotPending_ = event.fields.contains("hit");
    } else if (event.kind == "npc.damage") {
        // Only the first wound after a shot counts as its hit, so one shot that wounds three
        // enemies adds 1 to shotsHit, not 3.
        if (shotPending_) {
            ++current_->shotsHit;
        }
        shotPending_ = false;
    } else if (event.kind == "npc.headshot") {
        ++current_->headShots;
    }
}

void LevelTally::close() {
    // The three lists grow together, so one index fits them all. Resetting the row keeps a finish
    // after an unload from filing it twice.
    if (current_) {
        rows_.push_back(*current_);
        rowLevels_.push_back(currentIndex_);
        journeys_.push_back(journey_);
        current_.reset();
    }
    controller_ = {};
}

void LevelTally::sceneUnloading() {
    endFrame();
    close();
}

void LevelTally::finish() {
    endFrame();
    close();
}

}  // namespace salvo
