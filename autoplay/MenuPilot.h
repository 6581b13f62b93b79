#pragma once
// The autoplay player in the menus: from the main menu through level selection (mode, chapter, level) and
// the armory (it looks at every gun, buys the best one the cash allows that beats what it owns, and takes
// the best it has) into the level, then through the level's objective and result dialogs back to the main
// menu. It reads only what the screens show (buttons, texts, the stat bars) and acts only by clicks, one
// at a time, a few frames apart as a hand moves.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "autoplay/ArmoryChoice.h"
#include "autoplay/LevelPlan.h"
#include "autoplay/MenuRoute.h"

namespace salvo {

class Engine;
class Hands;

// What the level's dialogs say about its end, as shown.
enum class LevelEnd { None, Completed, Failed, TimeOver };

struct Purchase {
    int gun = 0;  // from 0, in the armory's order
    int price = 0;
};

class MenuPilot {
  public:
    // Frames between two clicks: a hand's move from one button to the next.
    static constexpr std::int64_t ClickGap = 12;

    // A new scene: what was going on in the one before is over.
    void sceneLoaded(MenuScreen screen, std::int64_t frame);
    // One frame in the menus or a level's dialogs; true when the pilot is busy with a dialog (the level's
    // play waits).
    bool frame(Engine& engine, Hands& hands, const LevelChoice& choice);

    // Set once a result dialog of the level showed; cleared when the next level's way begins.
    LevelEnd levelEnd() const { return end_; }
    void startNextLevel() { end_ = LevelEnd::None; }
    // The level asked for shows its lock: it cannot be played. Taken once; the way through level selection
    // starts again for the next level.
    bool takeLockedLevel();
    // Whether this level's objective dialog has been dismissed (play started).
    bool playStarted() const { return playStarted_; }
    const std::vector<Purchase>& purchases() const { return purchases_; }

  private:
    bool mainMenu(Engine& engine, Hands& hands);
    bool levelSelection(Engine& engine, Hands& hands, const LevelChoice& choice);
    bool armory(Engine& engine, Hands& hands);
    bool level(Engine& engine, Hands& hands);
    // Clicks the control if it shows and the hand is free; true when it clicked.
    bool press(Engine& engine, Hands& hands, MenuControl control, int number = 1);
    bool showing(Engine& engine, MenuControl control, int number = 1) const;

    MenuScreen screen_ = MenuScreen::MainMenu;
    std::int64_t lastClick_ = 0;
    // Level selection's steps done on this visit.
    bool modeChosen_ = false;
    bool chapterChosen_ = false;
    bool levelChosen_ = false;
    bool gunsAsked_ = false;
    bool lockSeen_ = false;
    // The armory: the guns looked at so far, the plan made from them, and how far it has gone.
    std::vector<GunOnShow> guns_;
    int looking_ = 0;  // the gun button clicked last in the survey, 0 before the first
    std::optional<ArmoryPlan> plan_;
    bool bought_ = false;
    bool taken_ = false;
    int cashShown_ = 0;
    std::vector<Purchase> purchases_;
    // The level.
    bool playStarted_ = false;
    LevelEnd end_ = LevelEnd::None;
};

}  // namespace salvo
