// Level 1 of the wave mode fought out with the built program and nothing but the player's controls: a player
// who only clicks the objective dialog's Start button and then stands still is shot down by the riflemen
// and loses the level; a player who walks, turns to each rifleman with the look axes, aims, fires the
// pistol and reloads kills all four and completes it. Neither timeline hurts anyone by a call: its only call
// is the Start button's click. Each runs under a few seeds, so neither outcome rests on one lucky draw of
// the shots' spread.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <set>
#include <string>
#include <vector>

#include "AppTestSupport.h"
#include "engine/core/Log.h"
#include "engine/store/PreferenceStore.h"

namespace salvo::testing {
namespace {

using ::testing::HasSubstr;
using Json = nlohmann::ordered_json;

const std::string FightDir = SALVO_TEST_DIR "/app/fixtures/fight/";
const std::vector<std::string> Seeds = {"0", "1", "2"};
const std::set<std::string> Riflemen = {"Soldier 1", "Soldier 2", "Soldier 3", "Soldier 4"};
// What one round of the rifleman's gun takes (content/templates/EnemySoldier.json).
constexpr float RiflemanRound = 8.f;

class FightItOutTest : public ::testing::Test {
  protected:
    // A run on a store of its own holding the look sensitivity the main menu stores on a first launch
    // (an empty store would leave the view unable to turn).
    CommandResult play(const std::string& timeline, const std::string& seed,
                       const std::vector<std::string>& extra = {}) const {
        const std::string store = dir.file("store-" + seed + ".sqlite");
        {
            Log log;
            PreferenceStore kept(store, log);
            kept.setFloat("Sensitivity", 2.f);
        }
        std::vector<std::string> args = {
            "play",    "GamePlay_1", "--mode", "1",       "--level", "0",       "--seed",
            seed,      "--seconds",  "40",     "--store", store,     "--input", FightDir + timeline,
            "--trace", trace};
        args.insert(args.end(), extra.begin(), extra.end());
        return runProgram(args, dir);
    }

    std::vector<Json> ofKind(const std::string& kind) const { return traceOfKind(trace, kind); }

    TempDir dir;
    std::string trace = dir.file("trace.jsonl");
};

// Every call of a timeline is a click on a menu button: nothing is hurt or killed by an operation.
void expectOnlyButtonClicks(const std::string& timeline) {
    const Json events = Json::parse(readFile(FightDir + timeline))["events"];
    ASSERT_FALSE(events.empty());
    for (const Json& event : events) {
        if (event.contains("call")) {
            EXPECT_EQ(event["call"]["component"], "Button") << timeline << ": " << event.dump();
            EXPECT_EQ(event["call"]["operation"], "Click") << timeline << ": " << event.dump();
        }
    }
}

TEST_F(FightItOutTest, APlayerWhoStandsStillIsShotDownAndLosesTheLevel) {
    expectOnlyButtonClicks("stand-still.json");
    for (const std::string& seed : Seeds) {
        SCOPED_TRACE("seed " + seed);
        const CommandResult result = play("stand-still.json", seed);
        ASSERT_EQ(result.exitCode, 0) << result.err;
        EXPECT_THAT(result.out, HasSubstr("| errors 0\n"));
        EXPECT_THAT(result.out, HasSubstr("level 0 of GamePlay_1 | failed | kills 0 / 4 | score 0 | "
                                          "head-shot bonus 0 | cash 0 -> 0 | open level 0 -> 0\n"));
        EXPECT_TRUE(ofKind("player.shot").empty());
        EXPECT_TRUE(ofKind("npc.damage").empty());

        // Round after round of the riflemen's guns takes the hit points down until the player dies.
        const std::vector<Json> damage = ofKind("player.damage");
        const std::vector<Json> died = ofKind("player.died");
        ASSERT_EQ(died.size(), 1u);
        ASSERT_FALSE(damage.empty());
        float hitPoints = 100.f;
        for (const Json& hit : damage) {
            if (hit["frame"] > died[0]["frame"]) {
                break;
            }
            EXPECT_EQ(hit["amount"].get<float>(), RiflemanRound) << hit.dump();
            hitPoints -= RiflemanRound;
            EXPECT_FLOAT_EQ(hit["hitPoints"].get<float>(), hitPoints) << hit.dump();
        }
        EXPECT_LT(hitPoints, 1.f);
    }
}

TEST_F(FightItOutTest, APlayerWhoWalksAimsAndFiresKillsEveryRiflemanAndCompletesTheLevel) {
    expectOnlyButtonClicks("win-level-0.json");
    for (const std::string& seed : Seeds) {
        SCOPED_TRACE("seed " + seed);
        const CommandResult result = play("win-level-0.json", seed, {"--trace-camera"});
        ASSERT_EQ(result.exitCode, 0) << result.err;
        EXPECT_THAT(result.out, HasSubstr("| errors 0\n"));
        EXPECT_THAT(result.out, HasSubstr("level 0 of GamePlay_1 | completed | kills 4 / 4 | score 500 | "
                                          "head-shot bonus 0 | cash 0 -> 500 | open level 0 -> 1\n"));

        // Every rifleman is struck by the pistol's rounds (on his body or a body part) and falls; every wound
        // is a round's, on its frame.
        std::set<int> shotFrames;
        for (const Json& shot : ofKind("player.shot")) {
            EXPECT_EQ(shot["weapon"], "Pistol");
            shotFrames.insert(shot["frame"].get<int>());
        }
        std::set<std::string> struck;
        for (const Json& wound : ofKind("npc.damage")) {
            struck.insert(wound["object"].get<std::string>());
        }
        EXPECT_EQ(struck, Riflemen);
        std::set<std::string> fallen;
        for (const Json& death : ofKind("npc.died")) {
            fallen.insert(death["object"].get<std::string>());
        }
        EXPECT_EQ(fallen, Riflemen);
        const std::vector<Json> wounds = ofKind("npc.damage");
        ASSERT_FALSE(wounds.empty());
        for (const Json& wound : wounds) {
            EXPECT_TRUE(shotFrames.contains(wound["frame"].get<int>())) << wound.dump();
        }
        EXPECT_EQ(ofKind("player.reload").size(), 1u);

        // The riflemen fired back and struck, but the player lived.
        const std::vector<Json> damage = ofKind("player.damage");
        ASSERT_FALSE(damage.empty());
        EXPECT_GT(damage.back()["hitPoints"].get<float>(), 0.f);
        EXPECT_TRUE(ofKind("player.died").empty());

        // The player walked several metres across the yard and turned the view far to both sides.
        const std::vector<Json> poses = ofKind("camera.pose");
        ASSERT_FALSE(poses.empty());
        const Json& start = poses.front()["position"];
        double farthest = 0.0;
        double leftmost = 0.0;
        double rightmost = 0.0;
        for (const Json& pose : poses) {
            const Json& at = pose["position"];
            farthest = std::max(farthest, std::hypot(at[0].get<double>() - start[0].get<double>(),
                                                     at[2].get<double>() - start[2].get<double>()));
            double yaw = pose["rotation"][1].get<double>();
            yaw = yaw > 180.0 ? yaw - 360.0 : yaw;
            leftmost = std::min(leftmost, yaw);
            rightmost = std::max(rightmost, yaw);
        }
        EXPECT_GT(farthest, 4.0);
        EXPECT_LT(leftmost, -30.0);
        EXPECT_GT(rightmost, 15.0);
    }
}

}  // namespace
}  // namespace salvo::testing
