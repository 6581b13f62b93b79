// The level-selection scene played with scripted input, the way `salvo play LevelSelection --input FILE`
// runs it: a wave level chosen, a gun and a skin bought with the cash a finished level paid, and the level
// scene started behind the loading panel; and the way back through gun selection to the main menu.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>

#include "AppTestSupport.h"
#include "engine/core/Log.h"
#include "engine/store/PreferenceStore.h"

namespace salvo::testing {
namespace {

using ::testing::HasSubstr;

// Waves, level 1, on to the armory (the hand-over takes 2 s behind the fader); the UMP-45 (gun 1, 500)
// bought, then its Desert skin (300); back to the gun list and into the level.
constexpr const char* ChooseBuyAndPlay = R"json({"events": [
  {"time": 0.5, "call": {"object": "Waves Button", "component": "Button", "operation": "Click"}},
  {"time": 1.0, "call": {"object": "Level 1", "component": "Button", "operation": "Click"}},
  {"time": 1.5, "call": {"object": "Choose Gun Button", "component": "Button", "operation": "Click"}},
  {"time": 5.0, "call": {"object": "Gun 2 Button", "component": "Button", "operation": "Click"}},
  {"time": 5.5, "call": {"object": "Buy Gun Button", "component": "Button", "operation": "Click"}},
  {"time": 6.0, "call": {"object": "Successfull/OK Button", "component": "Button", "operation": "Click"}},
  {"time": 6.5, "call": {"object": "Skins Button", "component": "Button", "operation": "Click"}},
  {"time": 7.0, "call": {"object": "Skin 2 Button", "component": "Button", "operation": "Click"}},
  {"time": 7.5, "call": {"object": "Buy Skin Button", "component": "Button", "operation": "Click"}},
  {"time": 8.0, "call": {"object": "Successfull/OK Button", "component": "Button", "operation": "Click"}},
  {"time": 8.5, "call": {"object": "Guns Button", "component": "Button", "operation": "Click"}},
  {"time": 9.0, "call": {"object": "Play Button", "component": "Button", "operation": "Click"}}
]})json";

// On to the armory and straight back, then back again from level selection to the main menu.
constexpr const char* ThereAndBack = R"json({"events": [
  {"time": 0.5, "call": {"object": "Choose Gun Button", "component": "Button", "operation": "Click"}},
  {"time": 4.0, "call": {"object": "Back Button", "component": "Button", "operation": "Click"}},
  {"time": 8.0, "call": {"object": "Back Button", "component": "Button", "operation": "Click"}}
]})json";

TEST(LevelSelectionSceneTest, ALevelIsChosenAGunAndSkinBoughtAndTheLevelStarted) {
    TempDir dir;
    const std::string store = dir.file("store.sqlite");
    {
        Log log;
        PreferenceStore seeded(store, log);
        seeded.setInt("Cash", 800);  // what level 0 paid, plus some
        seeded.setInt("UnlockedWave", 1);
    }
    const std::string trace = dir.file("run.trace");
    const CommandResult run =
        runProgram({"play", "LevelSelection", "--seconds", "12", "--store", store, "--input",
                    dir.write("timeline.json", ChooseBuyAndPlay), "--trace", trace},
                   dir);
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_THAT(run.out, HasSubstr("scene GamePlay_1 | scenes loaded 2 | frames 720 | simulated 12.000 s | "
                                   "errors 0\n"))
        << run.err;
    EXPECT_THAT(run.out, HasSubstr("level 0 of GamePlay_1 | running"));
    {
        Log log;
        PreferenceStore kept(store, log);
        EXPECT_EQ(kept.getInt("Cash", -1), 0);
        EXPECT_EQ(kept.getInt("Gun1", -1), 1);
        EXPECT_EQ(kept.getInt("Gun1gunSkin1", -1), 1);
        EXPECT_EQ(kept.getInt("SelectedLevel", -1), 0);
        for (const char* owned : {"Gun0", "Gun2", "Gun0gunSkin0", "Gun6gunSkin0"}) {
            EXPECT_EQ(kept.getInt(owned, -1), 1) << owned;
        }
    }
    int skinsLaid = 0;
    for (const auto& event : readTrace(trace)) {
        if (event["kind"] == "material.texture") {
            ++skinsLaid;
            EXPECT_EQ(event["material"], "Gun_SMG");
            EXPECT_EQ(event["texture"], "SMG_Desert");
        }
    }
    EXPECT_EQ(skinsLaid, 1);
}

TEST(LevelSelectionSceneTest, TheArmoryHandsBackToLevelSelectionAndThatToTheMainMenu) {
    TempDir dir;
    const CommandResult run = runProgram({"play", "LevelSelection", "--seconds", "12", "--store", "",
                                          "--input", dir.write("timeline.json", ThereAndBack)},
                                         dir);
    ASSERT_EQ(run.exitCode, 0) << run.err;
    // The one error is the main menu's advert switch reporting its value, at error level as designed.
    EXPECT_THAT(run.out,
                HasSubstr("scene MainMenu | scenes loaded 2 | frames 720 | simulated 12.000 s | errors 1\n"))
        << run.err;
    EXPECT_THAT(run.err, HasSubstr("Adbool "));
}

}  // namespace
}  // namespace salvo::testing
