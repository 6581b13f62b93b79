// The way through the game, headless, on one store file across two runs of the built program, each
// started on the main menu and driven by a timeline:
//
// fixtures/journey/earn.json: Play; the wave mode's level 1; the armory, where the UMP-45 (gun 1) is shown
// and its purchase refused for want of cash; the pistol taken into GamePlay_1 instead (the gun in hand); the
// level won the way the level tests win it (the cutscene, then the four riflemen); and the result panel's
// menu button, clicked by frame since the finished level stops the clock.
//
// fixtures/journey/spend.json: the same way into the armory, where the UMP-45 is now bought with what the
// level paid; into GamePlay_1 with it in hand, paused once play starts, and back to the menu by the pause
// panel's menu button.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "AppTestSupport.h"
#include "engine/core/Log.h"
#include "engine/store/PreferenceStore.h"

namespace salvo::testing {
namespace {

using ::testing::HasSubstr;
using ::testing::StartsWith;
using Json = nlohmann::ordered_json;

struct MenuRun {
    CommandResult result;
    std::vector<Json> trace;
};

MenuRun playFromTheMenu(const TempDir& dir, const std::string& store, const std::string& timeline,
                        const std::string& frames) {
    const std::string trace = dir.file(timeline + ".trace");
    MenuRun run;
    run.result =
        runProgram({"play", "MainMenu", "--frames", frames, "--store", store, "--input",
                    std::string(SALVO_TEST_DIR "/app/fixtures/journey/") + timeline, "--trace", trace},
                   dir);
    run.trace = readTrace(trace);
    return run;
}

std::vector<std::string> scenesLoaded(const std::vector<Json>& trace) {
    std::vector<std::string> scenes;
    for (const Json& event : trace) {
        if (event["kind"] == "scene.loaded") {
            scenes.push_back(event["scene"].get<std::string>());
        }
    }
    return scenes;
}

// The frame of the first event of `kind` whose `field` is `value`; -1 when there is none.
int firstFrame(const std::vector<Json>& trace, const std::string& kind, const std::string& field,
               const Json& value) {
    for (const Json& event : trace) {
        if (event["kind"] == kind && event.contains(field) && event[field] == value) {
            return event["frame"].get<int>();
        }
    }
    return -1;
}

// Every value a text widget of that name was given, in order.
std::vector<std::string> textsOf(const std::vector<Json>& trace, const std::string& object) {
    std::vector<std::string> texts;
    for (const Json& event : trace) {
        if (event["kind"] == "widget.text" && event["object"] == object) {
            texts.push_back(event["value"].get<std::string>());
        }
    }
    return texts;
}

const Json& lastOf(const std::vector<Json>& trace, const std::string& kind) {
    static const Json none = Json::object({{"time", -1.0}});
    for (auto event = trace.rbegin(); event != trace.rend(); ++event) {
        if ((*event)["kind"] == kind) {
            return *event;
        }
    }
    ADD_FAILURE() << "no " << kind << " in the trace";
    return none;
}

// The summary's "simulated S s": scaled seconds at the end of the run.
double simulatedSeconds(const std::string& summary) {
    const std::string mark = "| simulated ";
    const std::size_t at = summary.find(mark);
    return at == std::string::npos ? -1.0 : std::stod(summary.substr(at + mark.size()));
}

bool storesKey(const std::vector<Json>& trace, const std::string& key) {
    return firstFrame(trace, "store", "key", key) >= 0;
}

// Each visit to the main menu logs its advert switch's value at error level; nothing else may be an error.
void expectOnlyTheAdvertSwitchErrors(const CommandResult& run) {
    EXPECT_THAT(run.out, HasSubstr("| errors 2\n")) << run.err;
    int errors = 0;
    for (const std::string& line : linesOf(run.err)) {
        if (line.starts_with("[error]")) {
            ++errors;
            EXPECT_EQ(line, "[error] Adbool True");
        }
    }
    EXPECT_EQ(errors, 2) << run.err;
}

TEST(WayThroughTheGameTest, ALevelPaysForAGunTheNextRunBuysOnTheWayIntoTheLevelAndBackToTheMenu) {
    TempDir dir;
    const std::string store = dir.file("store.sqlite");
    const std::vector<std::string> thereAndBack = {"MainMenu", "LevelSelection", "GamePlay_1", "MainMenu"};

    const MenuRun earn = playFromTheMenu(dir, store, "earn.json", "2640");
    ASSERT_EQ(earn.result.exitCode, 0) << earn.result.err;
    EXPECT_THAT(earn.result.out, StartsWith("scene MainMenu | scenes loaded 4 | frames 2640 |"));
    EXPECT_THAT(earn.result.out, HasSubstr("level 0 of GamePlay_1 | completed | kills 4 / 4 | score 500 | "
                                           "head-shot bonus 100 | cash 0 -> 500 | open level 0 -> 1\n"));
    expectOnlyTheAdvertSwitchErrors(earn.result);
    EXPECT_EQ(scenesLoaded(earn.trace), thereAndBack);

    // The price the armory shows for the UMP-45 is more than the empty purse held: the purchase was refused.
    const std::vector<std::string> pricesShown = textsOf(earn.trace, "Price");
    ASSERT_FALSE(pricesShown.empty());
    const int price = std::stoi(pricesShown.front());
    EXPECT_GT(price, 0);
    EXPECT_GE(firstFrame(earn.trace, "object.activated", "object", "Not Enough Coins"), 0);
    EXPECT_FALSE(storesKey(earn.trace, "Gun1"));
    EXPECT_LT(firstFrame(earn.trace, "object.activated", "object", "LevelCompleteDG"),
              firstFrame(earn.trace, "scene.loading", "scene", "MainMenu"))
        << "the way back is the result panel's";
    int cashEarned = 0;
    {
        Log log;
        const PreferenceStore kept(store, log);
        cashEarned = kept.getInt("Cash", -1);
        EXPECT_EQ(cashEarned, 500);
        EXPECT_EQ(kept.getInt("Gun1", -1), -1);
        EXPECT_EQ(kept.getInt("UnlockedWave", -1), 1);
        EXPECT_EQ(kept.getInt("SelectedLevel", -1), 0);
    }
    ASSERT_GE(cashEarned, price) << "the level has to pay for the gun";
    // The level's inventory put the gun taken from the armory in the player's hand.
    EXPECT_EQ(lastOf(earn.trace, "combat.inventory")["gun"], "Pistol");

    const MenuRun spend = playFromTheMenu(dir, store, "spend.json", "1320");
    ASSERT_EQ(spend.result.exitCode, 0) << spend.result.err;
    EXPECT_THAT(spend.result.out, StartsWith("scene MainMenu | scenes loaded 4 | frames 1320 |"));
    // The open level is the wave mode's, chosen in the menus after the run began: one before and after.
    EXPECT_THAT(
        spend.result.out,
        HasSubstr("level 0 of GamePlay_1 | running | kills 0 / 4 | score 0 | head-shot bonus 0 | cash " +
                  std::to_string(cashEarned) + " -> " + std::to_string(cashEarned - price) +
                  " | open level 1 -> 1\n"));
    expectOnlyTheAdvertSwitchErrors(spend.result);
    EXPECT_EQ(scenesLoaded(spend.trace), thereAndBack);

    // Chosen and bought on the way in, before the level's scene loaded; left through the pause panel.
    const int levelLoaded = firstFrame(spend.trace, "scene.loaded", "scene", "GamePlay_1");
    const int chosen = firstFrame(spend.trace, "store", "key", "SelectedLevel");
    const int bought = firstFrame(spend.trace, "store", "key", "Gun1");
    EXPECT_GE(chosen, 0);
    EXPECT_GT(bought, chosen);
    EXPECT_GT(levelLoaded, bought);
    // The gun bought is the gun taken in.
    EXPECT_EQ(lastOf(spend.trace, "combat.inventory")["gun"], "SMG");
    const int paused = firstFrame(spend.trace, "object.activated", "object", "PauseDG");
    EXPECT_GT(paused, levelLoaded);
    EXPECT_GT(firstFrame(spend.trace, "scene.loading", "scene", "MainMenu"), paused);
    // The menu shows what is left, and its clock runs again after the level stopped it.
    const std::vector<std::string> menuCash = textsOf(spend.trace, "Cash Text");
    ASSERT_FALSE(menuCash.empty());
    EXPECT_EQ(menuCash.back(), std::to_string(cashEarned - price));
    const double menuLoaded = lastOf(spend.trace, "scene.loaded")["time"].get<double>();
    EXPECT_GT(simulatedSeconds(spend.result.out), menuLoaded + 0.5) << spend.result.out;

    Log log;
    const PreferenceStore kept(store, log);
    EXPECT_EQ(kept.getInt("Cash", -1), cashEarned - price);
    for (const char* owned : {"Gun0", "Gun1", "Gun2"}) {
        EXPECT_EQ(kept.getInt(owned, -1), 1) << owned;
    }
    EXPECT_EQ(kept.getInt("SelectedLevel", -1), 0);
    EXPECT_EQ(kept.getInt("UnlockedWave", -1), 1);
}

}  // namespace
}  // namespace salvo::testing
