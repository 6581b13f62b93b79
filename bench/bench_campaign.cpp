// The whole campaign played by the autoplay player (`salvo autoplay --all`, the built program beside this
// benchmark): the 30 levels in order on one fresh store, from the main menu through level selection and
// the armory into each level and back, on one core (the engine runs on one thread). The goal is a campaign
// under 60 s. Beside it, the player's cost against the bare game work on one level, measured in the same
// pass: the same frames run with the player's recorded input played back as an input timeline, which is
// the game without the player's looking and thinking (one level keeps a pass short). Run with
// --benchmark_repetitions for the spread.
//
// Each pass also checks what the campaign left: every level completed, the open level index of every mode
// and chapter at 9, the cash the levels paid less the prices of the guns bought, and those guns owned.
// `campaign_sound` is 1 when all of that holds; otherwise the label says what fell short.

#include <benchmark/benchmark.h>

#include <sys/wait.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <functional>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "bench/BenchSupport.h"
#include "engine/core/Log.h"
#include "engine/store/PreferenceStore.h"

namespace salvo::bench {
namespace {

using Clock = std::chrono::steady_clock;
using Json = nlohmann::ordered_json;

struct Ran {
    int exit = -1;
    std::string out;
};

// The program itself, beside this benchmark in the build folder, as a person runs it; its stderr dropped.
Ran runSalvo(const std::vector<std::string>& args) {
    const std::filesystem::path program =
        std::filesystem::read_symlink("/proc/self/exe").parent_path() / "salvo";
    std::string command = "'" + program.string() + "'";
    for (const std::string& arg : args) {
        command += " '" + arg + "'";
    }
    command += " 2>/dev/null";
    Ran ran;
    FILE* pipe = popen(command.c_str(), "r");
    if (pipe == nullptr) {
        return ran;
    }
    char buffer[512];
    while (std::fgets(buffer, sizeof buffer, pipe) != nullptr) {
        ran.out += buffer;
    }
    const int status = pclose(pipe);
    ran.exit = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return ran;
}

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
    Campaign campaign;
    std::string shortfall;
    for (auto _ : state) {
        const TempFolder folder;
        const std::filesystem::path store = folder.path() / "store.sqlite";
        const auto t0 = Clock::now();
        const Ran played = runSalvo({"autoplay", "--all", "--quiet", "--store", store.string()});
        const auto t1 = Clock::now();
        playerTime += t1 - t0;
        state.SetIterationTime(seconds(t1 - t0));
        campaign = readLines(played.out);
        if (played.exit != 0 || campaign.completed != 30) {
            shortfall = fmt::format("{} of {} levels completed", campaign.completed, campaign.levels);
        } else if (const std::string problem = storeProblem(store, campaign.scores); !problem.empty()) {
            shortfall = "the store after the campaign: " + problem;
        }
    }
    state.counters["levels_completed"] = campaign.completed;
    state.counters["campaign_s"] = seconds(playerTime) / static_cast<double>(state.iterations());
    state.counters["campaign_sound"] = shortfall.empty() ? 1 : 0;
    // The figures stand either way; what fell short is said beside them.
    state.SetLabel(shortfall.empty() ? "every level completed, the store as the levels left it" : shortfall);
}

// One level (the first wave level, from the main menu and back) played by the player, against the same
// frames driven by its recorded input as a plain timeline: the player's cost over the game's.
void BM_PlayerOverGame(benchmark::State& state) {
    Clock::duration playerTime{};
    Clock::duration gameTime{};
    for (auto _ : state) {
        const TempFolder folder;
        const std::filesystem::path timeline = folder.path() / "timeline.json";
        const auto t0 = Clock::now();
        runSalvo({"autoplay", "--levels", "0", "--quiet", "--timeline", timeline.string()});
        const auto t1 = Clock::now();
        runSalvo({"play", "MainMenu", "--store", "", "--frames", std::to_string(lastFrame(timeline) + 30),
                  "--input", timeline.string()});
        const auto t2 = Clock::now();
        playerTime += t1 - t0;
        gameTime += t2 - t1;
        state.SetIterationTime(seconds(t1 - t0));
    }
    const double n = static_cast<double>(state.iterations());
    state.counters["player_s"] = seconds(playerTime) / n;
    state.counters["game_only_s"] = seconds(gameTime) / n;
    state.counters["player_over_game"] = seconds(playerTime) / std::max(seconds(gameTime), 1e-9);
}

BENCHMARK(BM_Campaign)->Unit(benchmark::kSecond)->UseManualTime()->Iterations(1);
BENCHMARK(BM_PlayerOverGame)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(5);

}  // namespace
}  // namespace salvo::bench
