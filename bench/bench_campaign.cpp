// The whole campaign played by the autoplay player (`salvo autoplay --all`): the 30 levels in order on one
// fresh store, from the main menu through level selection and the armory into each level and back, on
// one core (the engine runs on one thread). Against it, the bare game work measured in the same pass: the
// same frames run with the player's recorded input played back as an input timeline, which is the game
// without the player's looking and thinking. The ratio is the player's cost over the game's; run with
// --benchmark_repetitions for its spread. The goal is a campaign under 60 s.
//
// Each pass also checks what the campaign left: every level completed, the open level index of every mode
// and chapter at 9, the cash the levels paid less the prices of the guns bought, and those guns owned. A
// pass that falls short says why and is skipped.

#include <benchmark/benchmark.h>

#include <chrono>
#include <fstream>
#include <functional>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "app/CommandLine.h"
#include "bench/BenchSupport.h"
#include "engine/core/Log.h"
#include "engine/store/PreferenceStore.h"

namespace salvo::bench {
namespace {

using Clock = std::chrono::steady_clock;
using Json = nlohmann::ordered_json;

// The armory's prices as the level-selection scene gives them, gun 0 first.
std::vector<int> gunPrices() {
    std::ifstream in(SALVO_CONTENT_DIR "/scenes/LevelSelection.json", std::ios::binary);
    const Json scene = Json::parse(in, nullptr, false);
    std::vector<int> prices;
    const std::function<void(const Json&)> walk = [&](const Json& object) {
        for (const Json& component : object.value("components", Json::array())) {
            if (component.value("type", "") == "GunSelection") {
                for (const Json& gun : component["fields"]["_gunStats"]) {
                    prices.push_back(gun.value("GunPrice", 0));
                }
            }
        }
        for (const Json& child : object.value("children", Json::array())) {
            walk(child);
        }
    };
    if (scene.is_object()) {
        for (const Json& object : scene["objects"]) {
            walk(object);
        }
    }
    return prices;
}

struct Campaign {
    int levels = 0;
    int completed = 0;
    int scores = 0;
    std::string out;
};

Campaign readLines(const std::string& out) {
    static const std::regex line(
        R"(^(wave|snow|city) \| level \d \| ([a-z ]+) \| .* \| score (\d+) \| cash \d+$)");
    Campaign campaign;
    campaign.out = out;
    std::istringstream in(out);
    for (std::string text; std::getline(in, text);) {
        std::smatch m;
        if (std::regex_match(text, m, line)) {
            ++campaign.levels;
            campaign.completed += m[2] == "completed" ? 1 : 0;
            campaign.scores += std::stoi(m[3]);
        }
    }
    return campaign;
}

// What the store should hold after the campaign; empty when it does.
std::string storeProblem(const std::filesystem::path& file, int scores) {
    Log log;
    const PreferenceStore store(file, log);
    for (const char* key : {"UnlockedWave", "UnlockedLevel_Snow", "UnlockedLevel_City"}) {
        if (store.getInt(key, 0) != 9) {
            return fmt::format("{} is {}, not 9", key, store.getInt(key, 0));
        }
    }
    const std::vector<int> prices = gunPrices();
    int spent = 0;
    for (std::size_t gun = 0; gun < prices.size(); ++gun) {
        const bool owned = store.getInt(fmt::format("Gun{}", gun), 0) == 1;
        if (owned && prices[gun] > 0) {
            spent += prices[gun];
        }
    }
    if (const int cash = store.getInt("Cash", 0); cash != scores - spent) {
        return fmt::format("cash {} where the levels paid {} and the guns bought cost {}", cash, scores,
                           spent);
    }
    return {};
}

int lastFrame(const std::filesystem::path& timeline) {
    std::ifstream in(timeline, std::ios::binary);
    const Json events = Json::parse(in, nullptr, false).value("events", Json::array());
    return events.empty() ? 0 : events.back().value("frame", 0);
}

double seconds(Clock::duration d) {
    return std::chrono::duration<double>(d).count();
}

void BM_Campaign(benchmark::State& state) {
    Clock::duration playerTime{};
    Clock::duration gameTime{};
    Campaign campaign;
    for (auto _ : state) {
        const TempFolder folder;
        const std::filesystem::path store = folder.path() / "store.sqlite";
        const std::filesystem::path timeline = folder.path() / "timeline.json";
        std::ostringstream out;
        std::ostringstream err;
        const auto t0 = Clock::now();
        const int exit = runCommandLine(
            {"autoplay", "--all", "--quiet", "--store", store.string(), "--timeline", timeline.string()}, out,
            err);
        const auto t1 = Clock::now();
        std::ostringstream replayOut;
        std::ostringstream replayErr;
        runCommandLine({"play", "MainMenu", "--store", "", "--frames",
                        std::to_string(lastFrame(timeline) + 30), "--input", timeline.string()},
                       replayOut, replayErr);
        const auto t2 = Clock::now();
        playerTime += t1 - t0;
        gameTime += t2 - t1;
        state.SetIterationTime(seconds(t1 - t0));
        campaign = readLines(out.str());
        if (exit != 0 || campaign.completed != 30) {
            state.SkipWithError(fmt::format("{} of {} levels completed:\n{}{}", campaign.completed,
                                            campaign.levels, out.str(), err.str())
                                    .c_str());
            return;
        }
        if (const std::string problem = storeProblem(store, campaign.scores); !problem.empty()) {
            state.SkipWithError(("the store after the campaign: " + problem).c_str());
            return;
        }
    }
    const double n = static_cast<double>(state.iterations());
    state.counters["levels_completed"] = campaign.completed;
    state.counters["campaign_s"] = seconds(playerTime) / n;
    state.counters["game_only_s"] = seconds(gameTime) / n;
    state.counters["player_over_game"] = seconds(playerTime) / std::max(seconds(gameTime), 1e-9);
}

BENCHMARK(BM_Campaign)->Unit(benchmark::kSecond)->UseManualTime()->Iterations(1);

}  // namespace
}  // namespace salvo::bench
