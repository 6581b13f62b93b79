/*
 * Walks through a list of levels by passing each frame's input to the menu pilot or the level
 * pilot. sceneLoaded notes which screen shows and moves the place in the list, sampleInput lets
 * the pilots work the hands, and controlEvents makes the clicks they queued. Once finished_ is
 * set, by the end of the list or a fault, the hands stay let go and plan_ is no longer indexed.
 */
#include "autoplay/AutoplayBot.h"

#include <utility>

#include <fmt/format.h>

#include "engine/content/SceneManager.h"
#include "engine/runtime/Engine.h"

namespace salvo {

AutoplayBot::AutoplayBot(Engine& engine, std::vector<LevelChoice> plan, std::uint32_t seed)
    : engine_(engine), plan_(std::move(plan)), hands_(engine), ears_(engine), level_(seed) {
    finished_ = plan_.empty();
}

void AutoplayBot::sceneLoaded() {
    const std::string& scene = engine_.scenes().activeSceneName();
    screen_ = screenOf(scene);
    screenSince_ = engine_.clock().frameCount();
    hands_.letGo();
    if (finished_) {
        return;
    }
    if (std::optional<std::string> missing = missingMenuEntry(engine_.world(), screen_, scene)) {
        fault_ = "autoplay: " + *missing;
        engine_.log().error(*fault_);
        finished_ = true;
        return;
    }
    if (screen_ == MenuScreen::Level) {
        levelEntered_ = true;
        level_.reset();
    } else if (screen_ == MenuScreen::MainMenu && levelEntered_) {
        // Back from a level, however it ended (or when the level would not play): on to the next one.
        levelEntered_ = false;
        // The first main menu of a run does not get here, as levelEntered_ is still false, so
        // entry 0 is not skipped.
        menu_.startNextLevel();
        ++index_;
        finished_ = index_ >= plan_.size();
    }
    menu_.sceneLoaded(screen_, engine_.clock().frameCount());
}

void AutoplayBot::sampleInput() {
    hands_.beginFrame();
    if (finished_) {
        hands_.letGo();
        return;
    }
    // Levels have no such limit; with a patience of 3600, frame 3601 on one menu ends the run.
    if (screen_ != MenuScreen::Level && engine_.clock().frameCount() - screenSince_ > MenuPatience) {
        const LevelChoice& choice = plan_[index_];
        fault_ = fmt::format(
            "autoplay: {} level {} did not start: the {} showed for {} frames without "
            "leading on",
            choice.modeName(), choice.level, engine_.scenes().activeSceneName(), MenuPatience);
        engine_.log().error(*fault_);
        finished_ = true;
        hands_.letGo();
        return;
    }
    const bool busy = menu_.frame(engine_, hands_, plan_[index_]);
    if (menu_.takeLockedLevel()) {
        // Shown locked (a level before it was not completed): on to the next one from here.
        locked_.push_back(index_);
        ++index_;
        finished_ = index_ >= plan_.size();
        // No scene loads here, so the patience count is restarted by hand for the next entry.
        screenSince_ = engine_.clock().frameCount();
        return;
    }
    if (screen_ == MenuScreen::Level && !busy) {
        level_.frame(engine_, hands_, ears_);
    } else {
        // letGo leaves queued clicks alone, so one asked for by the menu pilot in this frame is
        // still made in controlEvents.
        hands_.letGo();
    }
}

void AutoplayBot::controlEvents() {
    hands_.makeClicks();
}

}  // namespace salvo
