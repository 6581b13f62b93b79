// The main menu run by the built program on a store file: the reward and the Delete key from an input
// timeline, the copy of the store that Delete keeps beside the file, and the remote advert switch read
// from the game's own configuration file.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>

#include "AppTestSupport.h"
#include "engine/core/Log.h"
#include "engine/store/PreferenceStore.h"

namespace salvo::testing {
namespace {

using ::testing::HasSubstr;

constexpr const char* RewardThenDelete = R"json({"events": [
  {"frame": 2, "call": {"object": "Free Cash Button", "component": "Button", "operation": "Click"}},
  {"frame": 4, "key": "Delete"},
  {"frame": 6, "key": "Escape"},
  {"frame": 8, "call": {"object": "No Button", "component": "Button", "operation": "Click"}}
]})json";

TEST(MainMenuCommandTest, DeleteKeepsTheStoreAsItWasBesideTheFileAndLeavesOnlyNos) {
    TempDir dir;
    const std::string store = dir.file("store.sqlite");
    {
        Log log(nullptr);
        PreferenceStore progress(store, log);
        progress.setInt("Cash", 500);
        progress.setInt("UnlockedWave", 3);
        progress.setInt("Gun4", 1);
    }
    const CommandResult run = runProgram({"play", "MainMenu", "--frames", "10", "--store", store, "--input",
                                          dir.write("timeline.json", RewardThenDelete)},
                                         dir);
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_THAT(run.out, HasSubstr("scene MainMenu | scenes loaded 1 | frames 10 |"));
    EXPECT_THAT(run.out, HasSubstr("| errors 1\n")) << "the advert switch's line: " << run.err;
    EXPECT_THAT(run.err, HasSubstr("[error] Adbool True"));
    EXPECT_THAT(run.err, HasSubstr("kept in '" + store + ".erased-1'"));

    Log log(nullptr);
    const PreferenceStore after(store, log);
    ASSERT_EQ(after.entries().size(), 1u);
    EXPECT_EQ(after.getInt("Nos", -1), 0);
    const PreferenceStore kept(store + ".erased-1", log);
    EXPECT_EQ(kept.getInt("Cash", -1), 600) << "the reward came before the Delete key";
    EXPECT_EQ(kept.getInt("UnlockedWave", -1), 3);
    EXPECT_EQ(kept.getInt("Gun4", -1), 1);
    EXPECT_EQ(kept.getInt("EnableAds", -1), 1);
    EXPECT_EQ(kept.getFloat("Sensitivity", -1.f), 2.f);
    EXPECT_EQ(log.count(LogLevel::Error), 0u);
}

}  // namespace
}  // namespace salvo::testing
