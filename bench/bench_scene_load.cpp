// What loading a large level costs: a generated scene of 5,000 objects (100 squads of a leader and 49
// members), each with a transform, a turret with a reference to its neighbour, and on every other one a
// sentry. Measured once for reading and checking the file, once for the whole switch to it.

#include <benchmark/benchmark.h>

#include <cstdint>
#include <string>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "bench/BenchSupport.h"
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

}  // namespace salvo::bench
