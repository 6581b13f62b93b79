// What the frame loop itself costs: an empty frame; a frame of a level of 10,000 idle objects (each a
// static box collider and a behaviour with no per-frame hook), beyond the empty one; and the update and
// late-update passes of many behaviours next to the floor they are measured against, the same number of
// pairs of plain virtual calls (on small objects, and on objects of the behaviours' own size).

#include <benchmark/benchmark.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "bench/BenchSupport.h"
#include "engine/physics/BoxCollider.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/TypeBuilder.h"
#include "engine/setup/EngineServices.h"

namespace salvo::bench {

constexpr int IdleObjectCount = 10'000;

// Two behaviour types with both per-frame hooks, alternating, so that the calls stay virtual.
class Spinner : public Behaviour {
  public:
    std::int64_t frames = 0;
    float angle = 0.f;

    void update() override { ++frames; }
    void lateUpdate() override { angle += 0.5f; }

    static void describe(TypeBuilder<Spinner>&) {}
};

class Counter : public Behaviour {
  public:
    std::int64_t frames = 0;
    std::int64_t late = 0;

    void update() override { ++frames; }
    void lateUpdate() override { ++late; }

    static void describe(TypeBuilder<Counter>&) {}
};

// A behaviour that only reacts (awake, messages): nothing for the frame loop to call.
class Idle : public Behaviour {
  public:
    int hits = 0;
    void awake() override { hits = 0; }

    static void describe(TypeBuilder<Idle>& type) { type.field("hits", &Idle::hits); }
};

// An engine with every service the game has, as scenes run on it.
class ServicedEngine {
  public:
    ServicedEngine() : engine_(benchSettings()) {
        registerEngineTypes(engine_.types());
        addEngineSystems(engine_);
        engine_.types().add<Spinner>("Spinner");
        engine_.types().add<Counter>("Counter");
        engine_.types().add<Idle>("Idle");
    }
    Engine& engine() { return engine_; }

  private:
    Engine engine_;
};

void BM_EmptyFrame(benchmark::State& state) {
    ServicedEngine serviced;
    Engine& engine = serviced.engine();
    engine.step();
    for (auto _ : state) {
        engine.step();
    }
}
BENCHMARK(BM_EmptyFrame);

void BM_FrameOfIdleObjects(benchmark::State& state) {
    ServicedEngine serviced;
    Engine& engine = serviced.engine();
    World& world = engine.world();
    for (int i = 0; i < IdleObjectCount; ++i) {
        GameObject& object = *world.createObject("Crate");
        object.setActive(false);
        // A grid of crates 2 m apart, 100 to a row.
        const int row = i / 100;
        const int column = i % 100;
        object.transform().setPosition(
            {static_cast<float>(column) * 2.f, 0.5f, static_cast<float>(row) * 2.f});
        object.addComponent<BoxCollider>();
        object.addComponent<Idle>();
        object.setActive(true);
    }
    // The first frames take the colliders in and run every start hook, and Bullet rebalances its
    // broadphase tree of resting objects over its first couple of hundred steps after they join (about
    // 50 us a step here: a one-off price of a scene load); the measured frames are the steady ones after.
    for (int frame = 0; frame < 300; ++frame) {
        engine.step();
    }
    for (auto _ : state) {
        engine.step();
    }
    state.SetItemsProcessed(state.iterations() * IdleObjectCount);
}
BENCHMARK(BM_FrameOfIdleObjects)->Unit(benchmark::kMicrosecond);

// The update and late-update passes of the given number of behaviours (both hooks each), without the
// rest of the frame.
void BM_BehaviourHooks(benchmark::State& state) {
    const auto count = static_cast<int>(state.range(0));
    ServicedEngine serviced;
    Engine& engine = serviced.engine();
    std::vector<Spinner*> spinners;
    for (int i = 0; i < count; ++i) {
        GameObject& object = *engine.world().createObject("Spinner");
        if (i % 2 == 0) {
            spinners.push_back(object.addComponent<Spinner>().get());
        } else {
            object.addComponent<Counter>();
        }
    }
    engine.step();
    for (auto _ : state) {
        engine.world().runUpdates();
        engine.world().runLateUpdates();
    }
    for (const Spinner* spinner : spinners) {
        if (spinner->frames != 1 + state.iterations()) {
            state.SkipWithError("a behaviour missed an update");
            break;
        }
    }
    state.SetItemsProcessed(state.iterations() * count);
}
BENCHMARK(BM_BehaviourHooks)->ArgName("behaviours")->Arg(1'000)->Arg(10'000)->Arg(100'000);

// The floor: two virtual calls per object, each object allocated on its own like a behaviour, two types
// alternating.
class Hooked {
  public:
    virtual ~Hooked() = default;
    virtual void first() = 0;
    virtual void second() = 0;
};

class Ticks : public Hooked {
  public:
    void first() override { ++frames; }
    void second() override { angle += 0.5f; }
    std::int64_t frames = 0;
    float angle = 0.f;
};

class Tally : public Hooked {
  public:
    void first() override { ++frames; }
    void second() override { ++late; }
    std::int64_t frames = 0;
    std::int64_t late = 0;
};

// The same two objects grown to the size of the behaviours above, their fields last as a behaviour's are:
// a pass over many of them reads as much memory per object as the behaviours' passes must. (The plain
// ones are a quarter of that size; past the caches the two floors part.)
class SizedTicks : public Hooked {
  public:
    void first() override { ++frames; }
    void second() override { angle += 0.5f; }
    std::array<std::byte, sizeof(Behaviour) - sizeof(Hooked)> base{};
    std::int64_t frames = 0;
    float angle = 0.f;
};

class SizedTally : public Hooked {
  public:
    void first() override { ++frames; }
    void second() override { ++late; }
    std::array<std::byte, sizeof(Behaviour) - sizeof(Hooked)> base{};
    std::int64_t frames = 0;
    std::int64_t late = 0;
};

static_assert(sizeof(SizedTicks) == sizeof(Spinner) && sizeof(SizedTally) == sizeof(Counter));

template <class First, class Second>
void twoVirtualCalls(benchmark::State& state) {
    const auto count = static_cast<std::size_t>(state.range(0));
    std::vector<std::unique_ptr<Hooked>> objects;
    objects.reserve(count);
    for (std::size_t i = 0; i < count; ++i) {
        objects.push_back(i % 2 == 0 ? std::unique_ptr<Hooked>(std::make_unique<First>())
                                     : std::unique_ptr<Hooked>(std::make_unique<Second>()));
    }
    for (auto _ : state) {
        for (const auto& object : objects) {
            Hooked* target = object.get();
            benchmark::DoNotOptimize(target);
            target->first();
        }
        for (const auto& object : objects) {
            Hooked* target = object.get();
            benchmark::DoNotOptimize(target);
            target->second();
        }
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(count));
}

void BM_TwoVirtualCalls(benchmark::State& state) {
    twoVirtualCalls<Ticks, Tally>(state);
}
BENCHMARK(BM_TwoVirtualCalls)->ArgName("objects")->Arg(1'000)->Arg(10'000)->Arg(100'000);

void BM_TwoVirtualCallsOfBehaviourSize(benchmark::State& state) {
    twoVirtualCalls<SizedTicks, SizedTally>(state);
}
BENCHMARK(BM_TwoVirtualCallsOfBehaviourSize)->ArgName("objects")->Arg(1'000)->Arg(10'000)->Arg(100'000);

}  // namespace salvo::bench
