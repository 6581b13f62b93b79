// What resuming suspended routines costs each frame, next to the floor it is measured against: the same
// number of plain virtual calls. A wave of enemies each running a patrol routine lands in this loop.

#include <benchmark/benchmark.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "bench/BenchSupport.h"
#include "engine/reflect/TypeInfo.h"
#include "engine/scene/DelayedCalls.h"
#include "engine/scene/TypeBuilder.h"

namespace salvo::bench {

constexpr int RoutineCount = 10'000;

class Ticker : public Behaviour {
  public:
    std::int64_t ticks = 0;

    Routine tick() {
        for (;;) {
            ++ticks;
            co_await NextFrame{};
        }
    }
    Routine wait() {
        for (;;) {
            co_await WaitSeconds{1.0e6};
        }
    }

    void Ping() { ++ticks; }

    static void describe(TypeBuilder<Ticker>& type) { type.operation<&Ticker::Ping>("Ping"); }
};

// 10,000 routines spread over the given number of behaviours; one iteration is one frame's resume pass.
void BM_ResumeRoutines(benchmark::State& state) {
    const auto behaviours = static_cast<int>(state.range(0));
    Engine engine(benchSettings());
    engine.types().add<Ticker>("Ticker");
    std::vector<Ticker*> tickers;
    for (int b = 0; b < behaviours; ++b) {
        Ticker& ticker = *engine.world().createObject("Ticker")->addComponent<Ticker>();
        for (int r = 0; r < RoutineCount / behaviours; ++r) {
            ticker.startRoutine(ticker.tick(), "tick");
        }
        tickers.push_back(&ticker);
    }
    for (auto _ : state) {
        // Only the clock moves on; nothing else of the frame runs.
        engine.clock().advance(Clock::DefaultStep);
        engine.routines().resumeDue();
    }
    std::int64_t ticks = 0;
    for (const Ticker* ticker : tickers) {
        ticks += ticker->ticks;
    }
    // Every routine ran its first step at start, then once per iteration.
    if (ticks != RoutineCount * (1 + state.iterations())) {
        state.SkipWithError("not every routine was resumed every frame");
    }
    state.SetItemsProcessed(state.iterations() * RoutineCount);
}
BENCHMARK(BM_ResumeRoutines)->ArgName("behaviours")->Arg(100)->Arg(RoutineCount);

// A level's routines mostly wait for seconds (patrol pauses, cooldowns): 10,000 routines of which 1 in 100
// goes on every frame. A frame's pass costs what the due ones cost, not what the waiting ones are.
void BM_ResumeFewAmongMany(benchmark::State& state) {
    Engine engine(benchSettings());
    engine.types().add<Ticker>("Ticker");
    Ticker& ticker = *engine.world().createObject("Ticker")->addComponent<Ticker>();
    constexpr int EveryFrame = RoutineCount / 100;
    for (int r = 0; r < RoutineCount; ++r) {
        if (r % 100 == 0) {
            ticker.startRoutine(ticker.tick(), "tick");
        } else {
            ticker.startRoutine(ticker.wait(), "wait");
        }
    }
    for (auto _ : state) {
        engine.clock().advance(Clock::DefaultStep);
        engine.routines().resumeDue();
    }
    if (ticker.ticks != EveryFrame * (1 + state.iterations())) {
        state.SkipWithError("not every due routine was resumed every frame");
    }
    state.SetItemsProcessed(state.iterations() * EveryFrame);
}
BENCHMARK(BM_ResumeFewAmongMany);

// Delayed calls waiting seconds ahead (a level's timers, delayed destroys of effects): 10,000 of them,
// due one after another a frame apart, each calling again 10,000 frames later. A frame's check costs
// what the due call costs, not what the waiting ones are.
void BM_DelayedCallsFewDueAmongMany(benchmark::State& state) {
    Engine engine(benchSettings());
    engine.types().add<Ticker>("Ticker");
    Ticker& ticker = *engine.world().createObject("Ticker")->addComponent<Ticker>();
    const OperationInfo& ping = *ticker.typeInfo().operation("Ping");
    constexpr int Waiting = 10'000;
    for (int c = 0; c < Waiting; ++c) {
        engine.delayedCalls().add(ticker.id(), ping, (c + 1) * Clock::DefaultStep);
    }
    std::int64_t fired = 0;
    for (auto _ : state) {
        engine.clock().advance(Clock::DefaultStep);
        const std::int64_t before = ticker.ticks;
        engine.delayedCalls().fireDue(engine.world(), engine.clock().time());
        for (std::int64_t f = before; f < ticker.ticks; ++f) {
            engine.delayedCalls().add(ticker.id(), ping,
                                      engine.clock().time() + Waiting * Clock::DefaultStep);
        }
        fired += ticker.ticks - before;
    }
    if (engine.delayedCalls().size() != static_cast<std::size_t>(Waiting) || fired < state.iterations() / 2) {
        state.SkipWithError("the due calls did not fire");
    }
    state.SetItemsProcessed(fired);
}
BENCHMARK(BM_DelayedCallsFewDueAmongMany);

// The baseline: one virtual call per object, each object allocated on its own like a behaviour. Two
// kinds of object alternate, as behaviours of several types do; with only one the compiler would guess
// the target and inline it, and the baseline would no longer be a virtual call.
class Tickable {
  public:
    virtual ~Tickable() = default;
    virtual void tick() = 0;
};

class Counter : public Tickable {
  public:
    void tick() override { ++ticks; }
    std::int64_t ticks = 0;
};

class Accumulator : public Tickable {
  public:
    void tick() override { sum += 0.5f; }
    float sum = 0.f;
};

void BM_VirtualCalls(benchmark::State& state) {
    std::vector<std::unique_ptr<Tickable>> objects;
    objects.reserve(RoutineCount);
    for (int i = 0; i < RoutineCount; ++i) {
        objects.push_back(i % 2 == 0 ? std::unique_ptr<Tickable>(std::make_unique<Counter>())
                                     : std::unique_ptr<Tickable>(std::make_unique<Accumulator>()));
    }
    for (auto _ : state) {
        for (const auto& object : objects) {
            Tickable* target = object.get();
            benchmark::DoNotOptimize(target);
            target->tick();
        }
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * RoutineCount);
}
BENCHMARK(BM_VirtualCalls);

}  // namespace salvo::bench
