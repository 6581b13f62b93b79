#pragma once
// The way through the menus, as a person finds it on screen: every button the autoplay player clicks and
// every display it reads, by the path of its object in the scene (its own name, with its parents' as far
// as needed to tell it from others of the same name). Numbered buttons hold "{}" for the number shown on
// them (1 for the first). The table is the one place these names live; when a scene loads, its entries
// are looked up once, and one that is missing is one error line naming it.

#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace salvo {

class World;

enum class MenuScreen { MainMenu, LevelSelection, Level };

enum class MenuControl {
    // Main menu.
    Play,
    // Level selection.
    WavesMode,
    MissionsMode,
    SnowChapter,
    CityChapter,
    LevelButton,
    LevelLock,
    ChooseGun,
    // The armory.
    GunButton,
    BuyGun,
    BoughtNoticeOk,
    TooDearNoticeOk,
    StartLevel,
    CashShown,
    PriceShown,
    LockShown,
    DamageBar,
    MagazineBar,
    // A level.
    ObjectiveStart,
    TutorialDone,
    CompletedMenu,
    GameCompletedMenu,
    FailedMenu,
    TimeOverMenu,
    KillsShown,
    AmmoShown,
    GrenadesShown,
};

struct MenuEntry {
    MenuControl control;
    MenuScreen screen;
    std::string_view path;
    int count = 1;  // numbered buttons: how many, "{}" in the path counting from 1
};

std::span<const MenuEntry> menuRoute();
const MenuEntry& menuEntry(MenuControl control);
// The path of a control, with its number filled in (1 for the first of a numbered row).
std::string menuPath(MenuControl control, int number = 1);

// The screen a scene shows: the two menus by name, every other scene a level.
MenuScreen screenOf(std::string_view sceneName);

// The first of the screen's entries (every number of a numbered row) that the world does not hold, active
// or not: "the level selection's button "Level 3" (Level Grid/Level {}) is not in scene X".
std::optional<std::string> missingMenuEntry(const World& world, MenuScreen screen,
                                            std::string_view sceneName);

}  // namespace salvo
