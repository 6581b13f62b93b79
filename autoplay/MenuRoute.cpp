/*
 * Ties each menu control to its screen and object path in one constant table, and answers lookups
 * from it. Callers ask for a path by control and number, and the same path building serves the
 * check that a loaded scene holds its entries, so what is checked is what will be clicked or read.
 */
#include "autoplay/MenuRoute.h"

#include <array>

#include <fmt/format.h>

#include "autoplay/ScenePaths.h"
#include "engine/scene/World.h"

namespace salvo {

namespace {

using C = MenuControl;
using S = MenuScreen;

// A row without a count stands for a single object. The 7 guns here must agree with the number the
// pilot surveys in the armory, and the 10 levels with LevelsPerMode, because the pilot asks for
// numbers up to those without consulting the count.
constexpr std::array Route = {
    MenuEntry{C::Play, S::MainMenu, "Main Menu/Play Button"},
    MenuEntry{C::WavesMode, S::LevelSelection, "Modes/Waves Button"},
    MenuEntry{C::MissionsMode, S::LevelSelection, "Modes/Missions Button"},
    MenuEntry{C::SnowChapter, S::LevelSelection, "Chapters/Snow Button"},
    MenuEntry{C::CityChapter, S::LevelSelection, "Chapters/City Button"},
    MenuEntry{C::LevelButton, S::LevelSelection, "Level Grid/Level {}", 10},
    MenuEntry{C::LevelLock, S::LevelSelection, "Level {}/Lock", 10},
    MenuEntry{C::ChooseGun, S::LevelSelection, "Level Selection/Choose Gun Button"},
    MenuEntry{C::GunButton, S::LevelSelection, "Gun Scroll/Gun {} Button", 7},
    MenuEntry{C::BuyGun, S::LevelSelection, "Guns/Buy Gun Button"},
    MenuEntry{C::BoughtNoticeOk, S::LevelSelection, "Successfull/OK Button"},
    MenuEntry{C::TooDearNoticeOk, S::LevelSelection, "Not Enough Coins/OK Button"},
    MenuEntry{C::StartLevel, S::LevelSelection, "Gun Selection/Play Button"},
    MenuEntry{C::CashShown, S::LevelSelection, "Gun Selection/Cash"},
    MenuEntry{C::PriceShown, S::LevelSelection, "Gun Price/Price"},
    MenuEntry{C::LockShown, S::LevelSelection, "Guns/Lock"},
    MenuEntry{C::DamageBar, S::LevelSelection, "Stats/Damage Bar"},
    MenuEntry{C::MagazineBar, S::LevelSelection, "Stats/Magazine Bar"},
    MenuEntry{C::ObjectiveStart, S::Level, "ObjectiveDG/Start Button"},
    MenuEntry{C::TutorialDone, S::Level, "Tutorial/Got It"},
    MenuEntry{C::CompletedMenu, S::Level, "LevelCompleteDG/Menu Button"},
    MenuEntry{C::GameCompletedMenu, S::Level, "GameCompleteDG/Menu Button"},
    MenuEntry{C::FailedMenu, S::Level, "LevelFailedDG/Menu Button"},
    MenuEntry{C::TimeOverMenu, S::Level, "TimeOverDG/Menu Button"},
    MenuEntry{C::KillsShown, S::Level, "Canvas/Kills"},
    MenuEntry{C::AmmoShown, S::Level, "Ammo Display/Ammo"},
    MenuEntry{C::GrenadesShown, S::Level, "Ammo Display/Grenades"},
};

std::string_view screenName(MenuScreen screen) {
    switch (screen) {
        case S::MainMenu:
            return "main menu";
        case S::LevelSelection:
            return "level selection";
        case S::Level:
            return "level";
    }
    return "level";
}

}  // namespace

// The span stays valid for the whole program, as the table has static storage.
std::span<const MenuEntry> menuRoute() {
    return Route;
}

const MenuEntry& menuEntry(MenuControl control) {
    for (const MenuEntry& entry : Route) {
        if (entry.control == control) {
            return entry;
        }
    }
    return Route.front();  // every control has its row: the route test holds it to that
}

std::string menuPath(MenuControl control, int number) {
    const std::string_view path = menuEntry(control).path;
    // The number is spliced in by hand because the path is a runtime value, not a literal format
    // string. For "Level {}/Lock" and 4, the mark is at 6 and the rest resumes at 8, giving "Level
    // 4/Lock". A path without the mark ignores the number.
    const std::size_t at = path.find("{}");
    if (at == std::string_view::npos) {
        return std::string(path);
    }
    return fmt::format("{}{}{}", path.substr(0, at), number, path.substr(at + 2));
}

// The match is exact and case-sensitive, so a menu scene under a new name would be handled as a
// level until it is added here.
MenuScreen screenOf(std::string_view sceneName) {
    if (sceneName == "MainMenu") {
        return S::MainMenu;
    }
    if (sceneName == "LevelSelection") {
        return S::LevelSelection;
    }
    return S::Level;
}

std::optional<std::string> missingMenuEntry(const World& world, MenuScreen screen,
                                            std::string_view sceneName) {
    for (const MenuEntry& entry : Route) {
        if (entry.screen != screen) {
            continue;
        }
        // Plain rows have a count of 1 and go round once; a numbered row is checked from 1 up to
        // and including its count.
        for (int number = 1; number <= entry.count; ++number) {
            const std::string path = menuPath(entry.control, number);
            // Inactive objects count as present: dialogs and panels that open later are hidden
            // when the scene loads.
            if (!findByPath(world, path, true)) {
                return fmt::format("the {}'s \"{}\" is not in scene {}", screenName(screen), path, sceneName);
            }
        }
    }
    return std::nullopt;
}

}  // namespace salvo
