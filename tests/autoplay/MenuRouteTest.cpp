// The menu route: one row for every control the player clicks or display it reads, numbered rows filled
// in, and a scene that lacks one of its screen's entries named in one line.

#include <gtest/gtest.h>

#include <set>

#include "../game/GameTestSupport.h"
#include "autoplay/MenuRoute.h"
#include "autoplay/ScenePaths.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/World.h"

namespace salvo::testing {
namespace {

TEST(MenuRouteTest, EveryControlHasOneRowAndNumberedRowsCountFromOne) {
    std::set<MenuControl> seen;
    for (const MenuEntry& entry : menuRoute()) {
        EXPECT_TRUE(seen.insert(entry.control).second) << entry.path;
        EXPECT_EQ(&menuEntry(entry.control), &entry);
        EXPECT_EQ(entry.count > 1, entry.path.find("{}") != std::string_view::npos) << entry.path;
    }
    EXPECT_EQ(seen.size(), static_cast<std::size_t>(MenuControl::GrenadesShown) + 1);
    EXPECT_EQ(menuPath(MenuControl::LevelButton, 10), "Level Grid/Level 10");
    EXPECT_EQ(menuPath(MenuControl::GunButton, 1), "Gun Scroll/Gun 1 Button");
    EXPECT_EQ(menuPath(MenuControl::Play), "Main Menu/Play Button");
    EXPECT_EQ(screenOf("MainMenu"), MenuScreen::MainMenu);
    EXPECT_EQ(screenOf("LevelSelection"), MenuScreen::LevelSelection);
    EXPECT_EQ(screenOf("GamePlay_4"), MenuScreen::Level);
}

TEST(MenuRouteTest, AMissingButtonIsNamedAndPathsMatchFromTheEnd) {
    Engine engine(quietSettings());
    World& world = engine.world();
    const ObjectRef menu = world.createObject("Main Menu");
    EXPECT_EQ(missingMenuEntry(world, MenuScreen::MainMenu, "MainMenu"),
              "the main menu's \"Main Menu/Play Button\" is not in scene MainMenu");
    // A button of that name under another parent is not the one.
    const ObjectRef other = world.createObject("Settings");
    world.createObject("Play Button", other);
    EXPECT_TRUE(missingMenuEntry(world, MenuScreen::MainMenu, "MainMenu"));
    // Inactive, it is still there (it shows later).
    const ObjectRef play = world.createObject("Play Button", menu);
    menu->setActive(false);
    EXPECT_FALSE(missingMenuEntry(world, MenuScreen::MainMenu, "MainMenu"));
    EXPECT_EQ(findByPath(world, "Main Menu/Play Button", true), play);
    EXPECT_FALSE(findByPath(world, "Main Menu/Play Button", false));
    // A button that is not shown is not one to press.
    EXPECT_FALSE(buttonShowing(world, "Main Menu/Play Button"));
}

}  // namespace
}  // namespace salvo::testing
