#pragma once
// The autoplay player: an engine system in place of an input timeline that plays a list of levels from the
// main menu, each through level selection and the armory into the level and back, with nothing but the
// virtual controls (see Hands.h). The menus are the menu pilot's, the play the level pilot's; this system
// keeps the place in the list and hands each frame to the one whose screen shows.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "autoplay/Ears.h"
#include "autoplay/Hands.h"
#include "autoplay/LevelPilot.h"
#include "autoplay/LevelPlan.h"
#include "autoplay/MenuPilot.h"
#include "engine/core/EngineSystem.h"

namespace salvo {

class Engine;

class AutoplayBot : public EngineSystem {
  public:
    // Frames a menu may show before the way through it counts as broken: a minute at the default step,
    // where a pass through a menu takes a few seconds.
    static constexpr std::int64_t MenuPatience = 60 * 60;

    AutoplayBot(Engine& engine, std::vector<LevelChoice> plan, std::uint32_t seed);

    void sampleInput() override;
    void controlEvents() override;
    void sceneLoaded() override;

    // Every level of the list has been played (or the way through the menus broke).
    bool finished() const { return finished_; }
    // Why the run stopped before its end: a menu button the route names that a scene lacks.
    const std::optional<std::string>& fault() const { return fault_; }
    // The level of the list under way (the list's size once finished).
    std::size_t levelIndex() const { return index_; }
    const std::vector<LevelChoice>& plan() const { return plan_; }
    const Hands& hands() const { return hands_; }
    const std::vector<Purchase>& purchases() const { return menu_.purchases(); }
    // The levels of the list found locked when their turn came, by their place in the list.
    const std::vector<std::size_t>& lockedLevels() const { return locked_; }

  private:
    Engine& engine_;
    std::vector<LevelChoice> plan_;
    std::size_t index_ = 0;
    Hands hands_;
    Ears ears_;
    MenuPilot menu_;
    LevelPilot level_;
    MenuScreen screen_ = MenuScreen::MainMenu;
    std::int64_t screenSince_ = 0;  // the frame the scene showing loaded
    bool levelEntered_ = false;     // a level scene of the current list entry has loaded
    bool finished_ = false;
    std::optional<std::string> fault_;
    std::vector<std::size_t> locked_;
};

}  // namespace salvo
