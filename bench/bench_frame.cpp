// What one engine frame costs when a busy level has 10,000 behaviours with an every-frame hook: the
// fixed per-behaviour price of the frame loop, before any game logic.

#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "bench/BenchSupport.h"
#include "engine/scene/TypeBuilder.h"

namespace salvo::bench {

constexpr int BehaviourCount = 10'000;

class Spinner : public Behaviour {
  public:
    std::int64_t frames = 0;
    float angle = 0.f;

    void update() override {
        ++frames;
        angle += 0.5f;
    }

    static void describe(TypeBuilder<Spinner>& type) { type.field("angle", &Spinner::angle); }
};

void BM_FrameWithUpdates(benchmark::State& state) {
    Engine engine(benchSettings());
    engine.types().add<Spinner>("Spinner");
    std::vector<Spinner*> spinners;
    spinners.reserve(BehaviourCount);
    for (int i = 0; i < BehaviourCount; ++i) {
        spinners.push_back(engine.world().createObject("Spinner")->addComponent<Spinner>().get());
    }
    // The first frame runs every start hook; the measured frames are steady ones.
    engine.step();
    for (auto _ : state) {
        engine.step();
    }
    for (const Spinner* spinner : spinners) {
        if (spinner->frames != 1 + state.iterations()) {
            state.SkipWithError("a behaviour missed an update");
            break;
        }
    }
    state.SetItemsProcessed(state.iterations() * BehaviourCount);
}
BENCHMARK(BM_FrameWithUpdates);

}  // namespace salvo::bench
