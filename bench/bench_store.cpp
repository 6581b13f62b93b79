// What one preference write and one read cost on a store kept in a file: a write waits for the disk, so
// the game must not save inside a frame loop.

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <string>

#include "engine/core/Log.h"
#include "engine/store/PreferenceStore.h"

namespace {

std::filesystem::path makeTempDir() {
    std::string pattern = (std::filesystem::temp_directory_path() / "salvo-bench-store-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) {
        return std::filesystem::temp_directory_path() / "salvo-bench-store";
    }
    return pattern;
}

// A store on a file in a temp folder that is removed afterwards.
struct TempStore {
    TempStore() : dir(makeTempDir()), store(dir / "preferences.sqlite", log) {}
    ~TempStore() {
        std::error_code ec;
        std::filesystem::remove_all(dir, ec);
    }
    std::filesystem::path dir;
    salvo::Log log;
    salvo::PreferenceStore store;
};

void BM_StoreSetInt(benchmark::State& state) {
    TempStore temp;
    int32_t value = 0;
    for (auto _ : state) {
        temp.store.setInt("cash", ++value);
    }
    if (temp.log.count(salvo::LogLevel::Error) != 0) {
        state.SkipWithError("store logged errors");
    }
}
// A write is mostly waiting for fsync, which CPU time does not see.
BENCHMARK(BM_StoreSetInt)->UseRealTime();

void BM_StoreGetInt(benchmark::State& state) {
    TempStore temp;
    temp.store.setInt("cash", 1500);
    for (auto _ : state) {
        benchmark::DoNotOptimize(temp.store.getInt("cash"));
    }
}
BENCHMARK(BM_StoreGetInt);

void BM_StoreGetMissing(benchmark::State& state) {
    TempStore temp;
    for (auto _ : state) {
        benchmark::DoNotOptimize(temp.store.getInt("never.saved", 7));
    }
}
BENCHMARK(BM_StoreGetMissing);

}  // namespace
