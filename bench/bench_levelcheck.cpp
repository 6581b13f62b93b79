// The level check (`salvo validate --levels`) over every level scene of a content folder: the shipped
// content, and the check's own small fixture levels, which carry real navigation geometry. Cold: the mesh
// cache emptied before each pass, so every mesh is built. Warm: every mesh taken from the cache. Against
// both, the bare library work of a warm check measured in the same pass: the cached tiles read and handed
// to Detour, and for every place the check proved a nearest-polygon query and a path search with bare
// Detour calls. The ratio is the check's time over that bare work; run with --benchmark_repetitions for
// its spread.

#include <benchmark/benchmark.h>

#include <DetourNavMesh.h>
#include <DetourNavMeshQuery.h>

#include <array>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "bench/BenchSupport.h"
#include "engine/navigation/NavMeshCache.h"
#include "game/levelcheck/LevelChecker.h"

namespace salvo::bench {
namespace {

using Clock = std::chrono::steady_clock;

const std::filesystem::path Shipped = SALVO_CONTENT_DIR;
const std::filesystem::path FixtureLevels = SALVO_CONTENT_DIR "/../tests/app/fixtures/levelcheck";

// The checks' cache goes where a run's would, under XDG_CACHE_HOME: a folder of the benchmark's own.
class BenchCache {
  public:
    BenchCache() { setenv("XDG_CACHE_HOME", folder_.path().c_str(), 1); }
    BenchCache(const BenchCache&) = delete;
    BenchCache& operator=(const BenchCache&) = delete;
    void empty() const {
        std::error_code ignored;
        std::filesystem::remove_all(folder_.path() / "salvo", ignored);
    }
    std::filesystem::path meshes() const { return NavMeshCache::defaultDirectory(); }

  private:
    TempFolder folder_;
};

struct Pass {
    int levels = 0;
    int places = 0;
    int errors = 0;
    std::vector<std::array<Vector3, 2>> walks;  // from, to: each walk the check searched
};

Pass checkAll(const std::filesystem::path& content) {
    LevelChecker checker(content);
    std::vector<ContentError> errors;
    Pass pass;
    for (const std::string& scene : checker.levelScenes(errors)) {
        const LevelSceneCheck check = checker.check(scene);
        pass.levels += check.levels;
        pass.errors += static_cast<int>(check.errors.size());
        for (const CheckedLevel& level : check.checked) {
            pass.places += static_cast<int>(level.places.size()) + 1;
            for (const CheckedPlace& place : level.places) {
                if (place.onMesh && level.start.onMesh) {
                    pass.walks.push_back({place.walksToStart ? place.position : level.start.position,
                                          place.walksToStart ? level.start.position : place.position});
                }
            }
        }
    }
    return pass;
}

// The bare Detour work behind a warm check: each cached tile read and loaded, and the walks searched.
struct BareDetour {
    dtNavMesh* mesh = nullptr;
    dtNavMeshQuery* query = nullptr;
    ~BareDetour() {
        dtFreeNavMeshQuery(query);
        dtFreeNavMesh(mesh);
    }
};

int bareWork(const std::filesystem::path& cache, const std::vector<std::array<Vector3, 2>>& walks) {
    int found = 0;
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator(cache, ec)) {
        std::ifstream in(entry.path(), std::ios::binary);
        const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        if (bytes.size() <= NavMeshCache::HeaderSize) {
            continue;
        }
        const int size = static_cast<int>(bytes.size() - NavMeshCache::HeaderSize);
        auto* data = static_cast<unsigned char*>(dtAlloc(static_cast<std::size_t>(size), DT_ALLOC_PERM));
        std::copy(bytes.begin() + NavMeshCache::HeaderSize, bytes.end(), data);
        BareDetour detour;
        detour.mesh = dtAllocNavMesh();
        detour.query = dtAllocNavMeshQuery();
        if (dtStatusFailed(detour.mesh->init(data, size, DT_TILE_FREE_DATA))) {
            dtFree(data);
            continue;
        }
        detour.query->init(detour.mesh, 8192);
        const dtQueryFilter filter;
        const float extents[3] = {0.5f, 2.f, 0.5f};
        std::array<dtPolyRef, 255> path{};
        for (const auto& [from, to] : walks) {
            const float a[3] = {from.x, from.y, from.z};
            const float b[3] = {to.x, to.y, to.z};
            dtPolyRef pa = 0;
            dtPolyRef pb = 0;
            float na[3] = {};
            float nb[3] = {};
            detour.query->findNearestPoly(a, extents, &filter, &pa, na);
            detour.query->findNearestPoly(b, extents, &filter, &pb, nb);
            int count = 0;
            if (pa != 0 && pb != 0 &&
                dtStatusSucceed(detour.query->findPath(pa, pb, na, nb, &filter, path.data(), &count, 255))) {
                found += count;
            }
        }
    }
    return found;
}

double ms(Clock::duration d) {
    return std::chrono::duration<double, std::milli>(d).count();
}

void levelCheck(benchmark::State& state, const std::filesystem::path& content, bool cold) {
    const BenchCache cache;
    Pass pass = checkAll(content);  // warms the cache
    Clock::duration checkTime{};
    Clock::duration bareTime{};
    for (auto _ : state) {
        if (cold) {
            cache.empty();
        }
        const auto t0 = Clock::now();
        pass = checkAll(content);
        const auto t1 = Clock::now();
        benchmark::DoNotOptimize(bareWork(cache.meshes(), pass.walks));
        const auto t2 = Clock::now();
        checkTime += t1 - t0;
        bareTime += t2 - t1;
        state.SetIterationTime(std::chrono::duration<double>(t1 - t0).count());
    }
    const double n = static_cast<double>(state.iterations());
    state.counters["levels"] = pass.levels;
    state.counters["places"] = pass.places;
    state.counters["errors"] = pass.errors;
    state.counters["check_ms"] = ms(checkTime) / n;
    state.counters["bare_ms"] = ms(bareTime) / n;
    state.counters["check_over_bare"] = ms(checkTime) / std::max(ms(bareTime), 1e-6);
}

void BM_ShippedLevelsWarm(benchmark::State& state) {
    levelCheck(state, Shipped, false);
}
void BM_ShippedLevelsCold(benchmark::State& state) {
    levelCheck(state, Shipped, true);
}
void BM_FixtureLevelsWarm(benchmark::State& state) {
    levelCheck(state, FixtureLevels, false);
}
void BM_FixtureLevelsCold(benchmark::State& state) {
    levelCheck(state, FixtureLevels, true);
}
BENCHMARK(BM_ShippedLevelsWarm)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(10);
BENCHMARK(BM_ShippedLevelsCold)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(5);
BENCHMARK(BM_FixtureLevelsWarm)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(10);
BENCHMARK(BM_FixtureLevelsCold)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(5);

}  // namespace
}  // namespace salvo::bench
