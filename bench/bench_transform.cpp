// What a world pose read costs at the bottom of a hierarchy 8 and 12 levels deep (a gun in a hand in an
// arm ... of a soldier), against the bare arithmetic it rests on: one pointToWorld of a child under its
// parent's world values, and a plain read of a Vector3 kept in memory. Steady reads come after the first
// read of a frame; the "after a move" figures move the root first, so they pay for marking the chain and
// working it out again.

#include <benchmark/benchmark.h>

#include <vector>

#include "bench/BenchSupport.h"
#include "engine/math/TransformMath.h"
#include "engine/scene/GameObject.h"

namespace salvo::bench {

namespace {

// A chain of `depth` objects, each turned, offset and scaled a little under the one above.
class Chain {
  public:
    explicit Chain(int depth) : engine_(benchSettings()) {
        World& world = engine_.world();
        ObjectRef parent;
        for (int i = 0; i < depth; ++i) {
            ObjectRef link = world.createObject("Link", parent);
            Transform& t = link->transform();
            t.setLocalPosition({0.1f * static_cast<float>(i), 0.5f, 0.25f});
            t.setLocalEulerAngles({3.f * static_cast<float>(i), 17.f, 5.f});
            t.setLocalScale({1.01f, 0.99f, 1.f});
            links_.push_back(&*link);
            parent = link;
        }
    }

    Transform& root() { return links_.front()->transform(); }
    const Transform& leaf() const { return links_.back()->transform(); }

  private:
    Engine engine_;
    std::vector<GameObject*> links_;
};

void BM_WorldPositionRead(benchmark::State& state) {
    Chain chain(static_cast<int>(state.range(0)));
    benchmark::DoNotOptimize(chain.leaf().position());
    for (auto _ : state) {
        benchmark::DoNotOptimize(chain.leaf().position());
    }
}
BENCHMARK(BM_WorldPositionRead)->Arg(8)->Arg(12);

// The root moves a millimetre, then the leaf's position is read: the first read of a frame.
void BM_WorldPositionReadAfterAMove(benchmark::State& state) {
    Chain chain(static_cast<int>(state.range(0)));
    Vector3 at = chain.root().localPosition();
    for (auto _ : state) {
        at.x += 0.001f;
        chain.root().setLocalPosition(at);
        benchmark::DoNotOptimize(chain.leaf().position());
    }
}
BENCHMARK(BM_WorldPositionReadAfterAMove)->Arg(8)->Arg(12);

// The bare counterparts: one step of the chain's arithmetic, and a read of a stored vector.
void BM_BarePointToWorld(benchmark::State& state) {
    TransformValues parent{{1.f, 2.f, 3.f}, Quaternion::fromEuler({10.f, 20.f, 30.f}), {1.01f, 0.99f, 1.f}};
    Vector3 local{0.5f, 0.5f, 0.25f};
    for (auto _ : state) {
        benchmark::DoNotOptimize(parent);
        benchmark::DoNotOptimize(local);
        benchmark::DoNotOptimize(pointToWorld(parent, local));
    }
}
BENCHMARK(BM_BarePointToWorld);

void BM_BareCachedVectorRead(benchmark::State& state) {
    const Vector3 stored{1.f, 2.f, 3.f};
    const Vector3* at = &stored;
    for (auto _ : state) {
        benchmark::DoNotOptimize(at);
        benchmark::DoNotOptimize(*at);
    }
}
BENCHMARK(BM_BareCachedVectorRead);

}  // namespace

}  // namespace salvo::bench
