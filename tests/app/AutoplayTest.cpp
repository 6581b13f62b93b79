// `salvo autoplay` end to end, with the built program: the player of our own goes from the main menu
// through level selection and the armory into a level of each mode and chapter and completes it through
// the controls alone;
// the lines say so, and the store holds what the levels paid less what the armory took, the guns bought and
// the levels opened. Its input, played again as a plain input timeline, ends each level the same way.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <regex>
#include <string>
#include <vector>

#include <fmt/format.h>

#include "AppTestSupport.h"
#include "engine/core/Log.h"
#include "engine/store/PreferenceStore.h"
#include "game/GameControls.h"

namespace salvo::testing {
namespace {

using ::testing::HasSubstr;
using Json = nlohmann::ordered_json;

// One output line, read back.
struct Row {
    std::string mode;
    int level = -1;
    std::string outcome;
    int kills = -1;
    int enemies = -1;
    int shots = -1;
    int hits = -1;
    int headShots = -1;
    int score = -1;
    int cash = -1;
};

std::vector<Row> rowsOf(const std::string& out) {
    static const std::regex line(
        R"(^(wave|snow|city) \| level (\d) \| ([a-z ]+) \| \d+\.\d s \| kills (\d+) / (\d+) \| shots (\d+) hit (\d+) \| )"
        R"(head shots (\d+) \| score (\d+) \| cash (\d+)$)");
    std::vector<Row> rows;
    for (const std::string& text : linesOf(out)) {
        std::smatch m;
        if (std::regex_match(text, m, line)) {
            rows.push_back({m[1], std::stoi(m[2]), m[3], std::stoi(m[4]), std::stoi(m[5]), std::stoi(m[6]),
                            std::stoi(m[7]), std::stoi(m[8]), std::stoi(m[9]), std::stoi(m[10])});
        }
    }
    return rows;
}

// The armory's prices, as the level-selection scene gives them (gun 0 first).
std::vector<int> gunPrices() {
    const Json scene = Json::parse(readFile(SALVO_TEST_DIR "/../content/scenes/LevelSelection.json"));
    std::vector<int> prices;
    const std::function<void(const Json&)> walk = [&](const Json& object) {
        for (const Json& component : object.value("components", Json::array())) {
            if (component.value("type", "") == "GunSelection") {
                for (const Json& gun : component["fields"]["_gunStats"]) {
                    prices.push_back(gun["GunPrice"].get<int>());
                }
            }
        }
        for (const Json& child : object.value("children", Json::array())) {
            walk(child);
        }
    };
    for (const Json& object : scene["objects"]) {
        walk(object);
    }
    return prices;
}

struct Stored {
    int cash = 0;
    std::vector<bool> guns;
};

Stored readStore(const std::string& file, std::size_t gunCount) {
    Log log;
    const PreferenceStore store(file, log);
    Stored stored{store.getInt("Cash", 0), {}};
    for (std::size_t gun = 0; gun < gunCount; ++gun) {
        stored.guns.push_back(store.getInt("Gun" + std::to_string(gun), 0) == 1);
    }
    return stored;
}

class AutoplayTest : public ::testing::Test {
  protected:
    TempDir dir;
    std::string store = dir.file("store.sqlite");
};

TEST_F(AutoplayTest, OneLevelOfEachModeAndChapterIsCompletedAndTheStoreHoldsWhatTheyPaidLessWhatWasSpent) {
    const std::vector<int> prices = gunPrices();
    ASSERT_EQ(prices.size(), 7u);

    // On one store: the first wave level, the first snow level, and (the snow chapter opened to its last
    // level, as the whole chapter would leave it) the first city level.
    const Stored fresh = readStore(store, prices.size());
    std::vector<Row> rows;
    const auto play = [&](const std::vector<std::string>& choice) {
        std::vector<std::string> args = {"autoplay", "--store", store, "--quiet"};
        args.insert(args.end(), choice.begin(), choice.end());
        const CommandResult result = runProgram(args, dir);
        EXPECT_EQ(result.exitCode, 0) << result.out << result.err;
        EXPECT_EQ(result.err, "");
        EXPECT_THAT(result.out, HasSubstr("levels 1 | completed 1 | failed 0 | timed out 0 |"));
        for (const Row& row : rowsOf(result.out)) {
            rows.push_back(row);
        }
    };
    play({"--levels", "0"});
    play({"--mode", "2", "--levels", "0"});
    {
        Log log;
        PreferenceStore kept(store, log);
        EXPECT_EQ(kept.getInt("UnlockedWave", 0), 1);
        EXPECT_EQ(kept.getInt("UnlockedLevel_Snow", 0), 1);
        kept.setInt("UnlockedLevel_Snow", 9);
    }
    play({"--mode", "2", "--chapter", "2", "--levels", "0"});

    ASSERT_EQ(rows.size(), 3u);
    const std::vector<std::string> modes = {"wave", "snow", "city"};
    int paid = 0;
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const Row& row = rows[i];
        SCOPED_TRACE(modes[i]);
        EXPECT_EQ(row.mode, modes[i]);
        EXPECT_EQ(row.level, 0);
        EXPECT_EQ(row.outcome, "completed");
        EXPECT_GT(row.enemies, 0);
        EXPECT_EQ(row.kills, row.enemies);
        EXPECT_GT(row.score, 0);
        EXPECT_GE(row.shots, row.hits);
        EXPECT_GE(row.hits, row.headShots);
        paid += row.score;
    }

    // What the store holds: the pay of the levels less the prices of the guns bought on the way.
    const Stored after = readStore(store, prices.size());
    int spent = 0;
    for (std::size_t gun = 0; gun < prices.size(); ++gun) {
        if (after.guns[gun] && prices[gun] > 0) {
            spent += prices[gun];
        }
    }
    EXPECT_EQ(after.cash, fresh.cash + paid - spent);
    EXPECT_EQ(rows.back().cash, after.cash);
    // Guns 0 and 2 come with the armory.
    EXPECT_TRUE(after.guns[0]);
    EXPECT_TRUE(after.guns[2]);
    Log log;
    const PreferenceStore kept(store, log);
    EXPECT_EQ(kept.getInt("UnlockedLevel_City", 0), 1);
}

TEST_F(AutoplayTest, ThePlayersInputIsControlsAloneAndPlaysTheLevelTheSameWayAgain) {
    const std::string timeline = dir.file("timeline.json");
    const std::string report = dir.file("report");
    const CommandResult run =
        runProgram({"autoplay", "--levels", "0", "--quiet", "--timeline", timeline, "--report", report}, dir);
    ASSERT_EQ(run.exitCode, 0) << run.out << run.err;
    const std::vector<Row> rows = rowsOf(run.out);
    ASSERT_EQ(rows.size(), 1u);
    // The report has the level's row and its picture.
    EXPECT_THAT(readFile(report + "/index.md"), HasSubstr(fmt::format("| 1 | 1 | 0 | completed |")));
    EXPECT_TRUE(std::filesystem::exists(report + "/1-1-level0.svg"));

    // Only the declared sticks and buttons, and clicks on buttons: no game operation, no key.
    const Json events = Json::parse(readFile(timeline))["events"];
    ASSERT_FALSE(events.empty());
    std::int64_t last = 0;
    std::map<std::string, int> used;
    for (const Json& event : events) {
        last = std::max(last, event["frame"].get<std::int64_t>());
        if (event.contains("call")) {
            EXPECT_EQ(event["call"]["component"], "Button") << event.dump();
            EXPECT_EQ(event["call"]["operation"], "Click") << event.dump();
            ++used["click"];
        } else if (event.contains("button")) {
            const std::string name = event["button"];
            EXPECT_NE(std::find(GameControls::Buttons.begin(), GameControls::Buttons.end(), name),
                      GameControls::Buttons.end())
                << name;
            ++used[name];
        } else {
            ASSERT_TRUE(event.contains("axis")) << event.dump();
            const std::string name = event["axis"];
            EXPECT_NE(std::find(GameControls::Axes.begin(), GameControls::Axes.end(), name),
                      GameControls::Axes.end())
                << name;
            ++used[name];
        }
    }
    // It walked, looked, fired and clicked its way through.
    for (const char* control : {"click", "Fire1", "Horizontal", "Vertical", "Mouse X", "Mouse Y"}) {
        EXPECT_GT(used[control], 0) << control;
    }

    // Played again as a timeline from the main menu on a fresh store: the same level, the same end.
    const CommandResult again = runProgram(
        {"play", "MainMenu", "--store", "", "--frames", std::to_string(last + 30), "--input", timeline}, dir);
    ASSERT_EQ(again.exitCode, 0) << again.err;
    EXPECT_THAT(again.out,
                HasSubstr(fmt::format("level 0 of GamePlay_1 | completed | kills {} / {} | score {} | "
                                      "head-shot bonus {} | cash 0 -> {} | open level 0 -> 1\n",
                                      rows[0].kills, rows[0].enemies, rows[0].score, rows[0].headShots * 50,
                                      rows[0].cash)));
}

TEST_F(AutoplayTest, ALevelNotOpenOrAListThatIsNoneIsOneLineAndNothingRuns) {
    struct Case {
        std::vector<std::string> args;
        std::string line;
    };
    const std::vector<Case> cases = {
        {{"--levels", "3"}, "salvo autoplay: wave level 3 is locked: wave is open to level 0\n"},
        {{"--mode", "2", "--chapter", "2"},
         "salvo autoplay: city level 0 is locked: the city chapter opens once snow level 9 is open (snow is "
         "open to level 0)\n"},
        {{"--levels", "0,x"}, "salvo autoplay: --levels expects levels 0 to 9 such as 0,3,5-7, not \"x\"\n"},
        {{"--mode", "3"}, "salvo autoplay: --mode expects 1 or 2, not \"3\"\n"},
        {{"--chapter", "2"}, "salvo autoplay: --chapter is for the chapter missions (--mode 2)\n"},
    };
    for (const Case& c : cases) {
        std::vector<std::string> args = {"autoplay", "--store", store};
        args.insert(args.end(), c.args.begin(), c.args.end());
        const CommandResult result = runSalvo(args);
        EXPECT_EQ(result.exitCode, 2) << c.line;
        EXPECT_EQ(result.err, c.line);
        EXPECT_EQ(result.out, "");
    }
    EXPECT_FALSE(std::filesystem::exists(store)) << "nothing ran, so no store was made";
}

}  // namespace
}  // namespace salvo::testing
