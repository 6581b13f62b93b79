// An hour (and two) of simulated play of the busiest shipped scene, the wave mode's horde level: started by
// its button, every enemy on the field killed every 2 s so the waves keep coming, and the scene loaded afresh
// every 2 minutes. What it measures is not speed but what stays: the heap in use once the first reload has
// settled and at the end (flat is the goal), and the error lines logged.
//
//   ./build/bench_soak            (one pass; about a minute in a release build)

#include <benchmark/benchmark.h>

#include <cstdint>

#include "bench/BenchSupport.h"
#include "engine/content/SceneManager.h"
#include "engine/core/Log.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/World.h"
#include "engine/store/PreferenceStore.h"
#include "engine/ui/Button.h"
#include "game/GameSetup.h"
#include "game/level/GameManager.h"
#include "game/level/StoredKeys.h"
#include "kits/tacticalai/EnemyHealth.h"

namespace salvo::bench {
namespace {

constexpr std::int64_t KillEveryFrames = 120;     // 2 s at 60 frames a second
constexpr std::int64_t ReloadEveryFrames = 7200;  // 2 minutes

void startLevel(Engine& engine) {
    GameManager::Mode = 1;
    engine.store().setInt(StoredKeys::SelectedLevel, 1);
    engine.scenes().loadSceneNow("GamePlay_2");
    engine.step();
    if (Ref<Button> start = engine.world().find("Start Button")->getComponent<Button>()) {
        start->click();
    }
}

void killTheField(Engine& engine) {
    for (const Ref<EnemyHealth>& enemy : engine.world().findObjectsOfType<EnemyHealth>()) {
        enemy->Damage(1000.f);
    }
}

void BM_HourOfHordePlay(benchmark::State& state) {
    std::size_t settled = 0;
    std::size_t end = 0;
    std::size_t errors = 0;
    std::size_t keptAlive = 0;
    for (auto _ : state) {
        Engine engine(benchSettings());
        setUpEngine(engine);
        startLevel(engine);
        const auto frames =
            static_cast<std::int64_t>(3600.0 * static_cast<double>(state.range(0)) / engine.settings().step);
        for (std::int64_t frame = 1; frame <= frames; ++frame) {
            engine.step();
            if (frame % KillEveryFrames == 0) {
                killTheField(engine);
            }
            if (frame % ReloadEveryFrames == 0) {
                startLevel(engine);
                if (frame == ReloadEveryFrames) {
                    settled = heapInUse();
                }
            }
        }
        end = heapInUse();
        errors = engine.log().count(LogLevel::Error);
        keptAlive = 0;
        for (const ObjectRef& root : engine.world().roots()) {
            keptAlive += root->keptAlive() ? 1 : 0;
        }
    }
    state.counters["heap_settled_KiB"] = static_cast<double>(settled) / 1024.0;
    state.counters["heap_end_KiB"] = static_cast<double>(end) / 1024.0;
    state.counters["growth_KiB"] = (static_cast<double>(end) - static_cast<double>(settled)) / 1024.0;
    state.counters["errors"] = static_cast<double>(errors);
    state.counters["kept_alive"] = static_cast<double>(keptAlive);
}
// Hours of simulated play: growth that doubles with the second hour is a leak, a constant one is not.
BENCHMARK(BM_HourOfHordePlay)->Arg(1)->Arg(2)->Iterations(1)->Unit(benchmark::kSecond);

}  // namespace
}  // namespace salvo::bench
