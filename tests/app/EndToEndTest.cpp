// The built program, run the way a person or CI runs it: the demo, and a level scene played through to
// its end with scripted input, its outcome printed and its progress kept in the store for the next run.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>

#include "AppTestSupport.h"
#include "engine/core/Log.h"
#include "engine/store/PreferenceStore.h"
#include "tests/engine/BlockedWrites.h"

namespace salvo::testing {
namespace {

using ::testing::HasSubstr;

TEST(EndToEndTest, TheProgramPlaysTheDemoAndPrintsItsSummary) {
    TempDir dir;
    const std::string store = dir.file("store.sqlite");
    const CommandResult result = runProgram({"play", "--frames", "120", "--store", store}, dir);
    EXPECT_EQ(result.exitCode, 0) << result.err;
    EXPECT_EQ(result.out, "scene Demo | scenes loaded 1 | frames 120 | simulated 2.000 s | errors 0\n");
    EXPECT_THAT(result.err, HasSubstr("[info] Range: demo run 1"));
    EXPECT_TRUE(std::filesystem::exists(store));
}

// Level 1 of the wave mode: the intro cutscene plays (about 10 s), the player starts, and the four
// riflemen come one after another, two at most at once. Two die by head shots, one by a chest shot and one
// by plain damage; the player takes a hit and lives. The wave's end completes the level 2 s later.
constexpr const char* WinLevelZero = R"json({"events": [
  {"time": 11, "call": {"object": "Start Button", "component": "Button", "operation": "Click"}},
  {"time": 16, "call": {"object": "Soldier 1/Head", "component": "BodyPartDamage", "operation": "PlayerHit",
                        "argument": 30}},
  {"time": 21, "call": {"object": "Soldier 2", "component": "CharacterDamage", "operation": "Damage",
                        "argument": 100}},
  {"time": 25, "call": {"object": "Player", "component": "PlayerHealth", "operation": "Damage", "argument": 30}},
  {"time": 30, "call": {"object": "Soldier 3/Chest", "component": "BodyPartDamage", "operation": "PlayerHit",
                        "argument": 100}},
  {"time": 31, "call": {"object": "Soldier 4/Head", "component": "BodyPartDamage", "operation": "PlayerHit",
                        "argument": 50}}
]})json";

// Level 2: the horde's first copy falls, then the player is killed and the level fails 2 s later.
constexpr const char* LoseLevelOne = R"json({"events": [
  {"time": 1, "call": {"object": "Start Button", "component": "Button", "operation": "Click"}},
  {"time": 6, "call": {"object": "Zombie(Clone)", "component": "CharacterDamage", "operation": "Damage",
                       "argument": 80}},
  {"time": 8, "call": {"object": "Player", "component": "PlayerHealth", "operation": "Damage", "argument": 120}}
]})json";

TEST(EndToEndTest, ALevelPlaysToItsEndAndItsProgressIsKept) {
    TempDir dir;
    const std::string store = dir.file("store.sqlite");
    // Wave levels 0 and 10 start in GamePlay_1, level 1 in GamePlay_2, as the armory's table has it.
    auto playLevel = [&](const std::string& level, const std::string& timeline, const std::string& seconds) {
        const std::string scene = level == "1" ? "GamePlay_2" : "GamePlay_1";
        std::vector<std::string> args = {"play", scene,     "--mode", "1",         "--level",
                                         level,  "--store", store,    "--seconds", seconds};
        if (!timeline.empty()) {
            args.insert(args.end(), {"--input", dir.write("timeline.json", timeline)});
        }
        return runProgram(args, dir);
    };

    const CommandResult won = playLevel("0", WinLevelZero, "40");
    ASSERT_EQ(won.exitCode, 0) << won.err;
    EXPECT_THAT(won.out, HasSubstr("| errors 0\n")) << won.err;
    EXPECT_THAT(won.out, HasSubstr("level 0 of GamePlay_1 | completed | kills 4 / 4 | score 500 | "
                                   "head-shot bonus 100 | cash 0 -> 500 | open level 0 -> 1\n"));
    {
        Log log;
        PreferenceStore kept(store, log);
        EXPECT_EQ(kept.getInt("Cash", -1), 500);
        EXPECT_EQ(kept.getInt("UnlockedWave", -1), 1);
        EXPECT_EQ(kept.getInt("SelectedLevel", -1), 0);
    }

    const CommandResult lost = playLevel("1", LoseLevelOne, "15");
    ASSERT_EQ(lost.exitCode, 0) << lost.err;
    EXPECT_THAT(lost.out, HasSubstr("level 1 of GamePlay_2 | failed | kills 1 / 12 | score 0 | "
                                    "head-shot bonus 0 | cash 500 -> 500 | open level 1 -> 1\n"));

    // Moving on from the last level leaves 10 stored: the level scene sends the player back to the menu.
    const CommandResult past = playLevel("10", "", "1");
    ASSERT_EQ(past.exitCode, 0) << past.err;
    EXPECT_THAT(past.out, HasSubstr("scene MainMenu | scenes loaded 2 |"));
    // The level's line, and the menu's advert switch, which logs what it read at error level.
    EXPECT_THAT(past.out, HasSubstr("| errors 2\n"));
    EXPECT_THAT(past.err, HasSubstr("[error] Adbool True"));
    EXPECT_THAT(past.out,
                HasSubstr("level 10 of GamePlay_1 | no such level | cash 500 -> 500 | open level 1 -> 1\n"));
    EXPECT_THAT(past.err, HasSubstr("selected level 10 does not fit"));
}

// The demo counts its runs in the store: a store that can be read but not written still gives the count,
// is one error line, and so fails a strict run.
TEST(EndToEndTest, AStoreThatCannotBeWrittenIsOneErrorAndFailsAStrictRun) {
    TempDir dir;
    const std::string store = dir.file("store.sqlite");
    {
        Log log;
        PreferenceStore kept(store, log);
        kept.setInt("demo.runs", 4);
    }
    BlockedWrites block(WriteBlocker::ImmutableFile, store);
    if (!block.unavailable().empty()) {
        GTEST_SKIP() << block.unavailable();
    }
    const CommandResult result = runProgram({"play", "--frames", "60", "--store", store, "--strict"}, dir);
    EXPECT_EQ(result.exitCode, 1) << result.err;
    EXPECT_THAT(result.out, HasSubstr("| errors 1\n")) << result.err;
    EXPECT_THAT(result.err, HasSubstr("cannot be written"));
    EXPECT_THAT(result.err, HasSubstr("demo run 5"));
    block.lift();
    Log log;
    PreferenceStore kept(store, log);
    EXPECT_EQ(kept.getInt("demo.runs"), 4);
}

}  // namespace
}  // namespace salvo::testing
