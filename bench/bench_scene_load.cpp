// What loading a large level costs: a generated scene of 5,000 objects (100 squads of a leader and 49
// members), each with a transform, a turret with a reference to its neighbour, and on every other one a
// sentry. Measured once for reading and checking the file, once for the whole switch to it.
//
// And how reading grows with the size of the file: scenes of 500 to 500,000 empty objects read and
// checked, each iteration also timing the bare library parse of the same text, so that the ratio of the
// two is taken on the same machine at the same moment.

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "bench/BenchSupport.h"
#include "engine/content/JsonReader.h"
#include "engine/content/SceneManager.h"
#include "engine/scene/TypeBuilder.h"

namespace salvo::bench {

constexpr int ObjectCount = 5'000;
constexpr int SquadSize = 50;

class Turret : public Behaviour {
  public:
    float range = 10.f;
    int ammo = 0;
    std::string label;
    ObjectRef target;
    bool linked = false;

    void awake() override { linked = static_cast<bool>(target); }

    static void describe(TypeBuilder<Turret>& type) {
        type.field("range", &Turret::range)
            .field("ammo", &Turret::ammo)
            .field("label", &Turret::label)
            .field("target", &Turret::target);
    }
};

class Sentry : public Behaviour {
  public:
    float speed = 1.f;
    int team = 0;
    std::string callsign;

    static void describe(TypeBuilder<Sentry>& type) {
        type.field("speed", &Sentry::speed).field("team", &Sentry::team).field("callsign", &Sentry::callsign);
    }
};

nlohmann::json unit(int i) {
    const std::string id = fmt::format("o{}", i);
    nlohmann::json components = nlohmann::json::array();
    components.push_back({{"type", "Turret"},
                          {"fields",
                           {{"range", 20.5 + i % 7},
                            {"ammo", 30 + i % 11},
                            {"label", fmt::format("turret {}", i)},
                            {"target", fmt::format("o{}", (i + 1) % ObjectCount)}}}});
    if (i % 2 == 0) {
        components.push_back(
            {{"type", "Sentry"},
             {"fields", {{"speed", 3.5}, {"team", i % 3}, {"callsign", fmt::format("sentry {}", i)}}}});
    }
    return {{"id", id},
            {"name", fmt::format("Unit {}", i)},
            {"position", {i % 100, 0, i / 100}},
            {"rotation", {0, i % 360, 0}},
            {"scale", {1, 1, 1}},
            {"components", components}};
}

// A content folder with build.json and scenes/Big.json.
class BigScene {
  public:
    BigScene() {
        folder_.write("build.json", {{"scenes", {"Big"}}});
        nlohmann::json objects = nlohmann::json::array();
        for (int leader = 0; leader < ObjectCount; leader += SquadSize) {
            nlohmann::json squad = unit(leader);
            squad["children"] = nlohmann::json::array();
            for (int member = leader + 1; member < leader + SquadSize; ++member) {
                squad["children"].push_back(unit(member));
            }
            objects.push_back(squad);
        }
        folder_.write("scenes/Big.json", {{"objects", objects}});
    }
    const std::filesystem::path& contentDir() const { return folder_.path(); }

  private:
    TempFolder folder_;
};

void registerTypes(Engine& engine) {
    engine.types().add<Turret>("Turret");
    engine.types().add<Sentry>("Sentry");
}

void BM_SceneParseAndCheck(benchmark::State& state) {
    const BigScene scene;
    Engine engine(benchSettings(scene.contentDir()));
    registerTypes(engine);
    for (auto _ : state) {
        SceneLoadResult result = engine.scenes().loader().loadScene("Big");
        if (!result.prototype || result.prototype->objects.size() != ObjectCount) {
            state.SkipWithError(result.errors.empty() ? "wrong object count"
                                                      : result.errors.front().text().c_str());
            break;
        }
        benchmark::DoNotOptimize(result);
    }
    state.SetItemsProcessed(state.iterations() * ObjectCount);
}
BENCHMARK(BM_SceneParseAndCheck)->Unit(benchmark::kMillisecond);

// Each iteration also tears down the previous iteration's 5,000 objects, as a real scene switch does.
void BM_SceneLoadNow(benchmark::State& state) {
    const BigScene scene;
    Engine engine(benchSettings(scene.contentDir()));
    registerTypes(engine);
    for (auto _ : state) {
        if (!engine.scenes().loadSceneNow("Big")) {
            const auto& lines = engine.log().lines();
            state.SkipWithError(lines.empty() ? "the scene did not load" : lines.back().text.c_str());
            break;
        }
    }
    const List<Ref<Turret>> turrets = engine.world().findObjectsOfType<Turret>();
    if (engine.world().objectCount() != ObjectCount || turrets.size() != ObjectCount) {
        state.SkipWithError("the loaded scene does not hold every object");
    }
    for (const Ref<Turret>& turret : turrets) {
        if (!turret->linked) {
            state.SkipWithError("a turret was not awoken with its target");
            break;
        }
    }
    state.SetItemsProcessed(state.iterations() * ObjectCount);
}
BENCHMARK(BM_SceneLoadNow)->Unit(benchmark::kMillisecond);

// A scene of `count` empty objects: the least work per object the loader can be given, so that what
// grows with the count is the reading itself. Four bytes an object.
std::string emptyObjects(std::int64_t count) {
    std::string text = "{\"objects\": [";
    text.reserve(text.size() + 4 * static_cast<std::size_t>(count) + 2);
    for (std::int64_t i = 0; i < count; ++i) {
        text += i == 0 ? "{}" : ", {}";
    }
    return text + "]}";
}

// Times `work` on a text of `count` objects, and in the same iteration the bare library parse of the same
// text (nlohmann::ordered_json::parse from memory, with the document's destruction). The iteration time is
// the work alone; counters: ns_per_object (flat when the work is linear), bare_ns_per_object and vs_bare,
// the ratio of the two sums. `work` returns an empty string, or why the run is void.
template <class Work>
void timeAgainstBareParse(benchmark::State& state, const std::string& text, std::int64_t count, Work work) {
    using Clock = std::chrono::steady_clock;
    std::chrono::duration<double> bare{};
    std::chrono::duration<double> timed{};
    for (auto _ : state) {
        const Clock::time_point start = Clock::now();
        {
            nlohmann::ordered_json document = nlohmann::ordered_json::parse(text);
            benchmark::DoNotOptimize(document);
        }
        const Clock::time_point parsed = Clock::now();
        const std::string fault = work();
        const Clock::time_point done = Clock::now();
        if (!fault.empty()) {
            state.SkipWithError(fault.c_str());
            break;
        }
        bare += parsed - start;
        timed += done - parsed;
        state.SetIterationTime(std::chrono::duration<double>(done - parsed).count());
    }
    const double objects = static_cast<double>(count) * static_cast<double>(state.iterations());
    state.counters["ns_per_object"] = timed.count() * 1e9 / objects;
    state.counters["bare_ns_per_object"] = bare.count() * 1e9 / objects;
    state.counters["vs_bare"] = bare.count() > 0 ? timed.count() / bare.count() : 0.0;
    state.SetItemsProcessed(state.iterations() * count);
}

// The file read, parsed with the duplicate-key check, and checked object by object into a prototype.
void BM_EmptyObjectsReadAndCheck(benchmark::State& state) {
    const std::int64_t count = state.range(0);
    const std::string text = emptyObjects(count);
    TempFolder folder;
    folder.write("build.json", {{"scenes", {"Empty"}}});
    folder.writeText("scenes/Empty.json", text);
    Engine engine(benchSettings(folder.path()));
    const SceneLoader& loader = engine.scenes().loader();
    timeAgainstBareParse(state, text, count, [&]() -> std::string {
        const SceneLoadResult result = loader.loadScene("Empty");
        if (!result.errors.empty()) {
            return result.errors.front().text();
        }
        return result.prototype && result.prototype->objects.size() == static_cast<std::size_t>(count)
                   ? ""
                   : "wrong object count";
    });
}
BENCHMARK(BM_EmptyObjectsReadAndCheck)
    ->Arg(500)
    ->Arg(5'000)
    ->Arg(50'000)
    ->Arg(500'000)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

// The parse with the duplicate-key check alone, from memory: what it adds to the library's own parse.
void BM_EmptyObjectsJsonRead(benchmark::State& state) {
    const std::int64_t count = state.range(0);
    const std::string text = emptyObjects(count);
    timeAgainstBareParse(state, text, count, [&]() -> std::string {
        std::vector<std::string> duplicates;
        const Json document = readJson(text, duplicates);
        return duplicates.empty() && document["objects"].size() == static_cast<std::size_t>(count)
                   ? ""
                   : "wrong document";
    });
}
BENCHMARK(BM_EmptyObjectsJsonRead)->Arg(5'000)->Arg(500'000)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace salvo::bench
