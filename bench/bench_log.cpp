// What the engine log holds in memory after a long run: a million lines of the lengths the demos write,
// one in a hundred an error (the platform demo writes about 2 lines a simulated second). The heap figure is
// what the C heap has handed out and not taken back between the first line and the last, so it counts the
// log's own bookkeeping as well as the text.

#include <malloc.h>

#include <benchmark/benchmark.h>

#include <array>
#include <cstddef>
#include <string_view>

#include "bench/BenchSupport.h"
#include "engine/core/Log.h"

namespace salvo::bench {

constexpr int LineCount = 1'000'000;

// Lines as the demos write them: some fit the string's own buffer, most do not.
constexpr std::array<std::string_view, 6> InfoTexts = {
    "Lookout: sees nothing",
    "Lookout: sees Crate at 13.50 m",
    "Walker 3: trip 9 to (-9.9, 0.1, 0.6)",
    "Checkpoint: 'Walker 1' entered",
    "Shell(Clone): hit 'Bullseye' for 60",
    "Range: target up, first shot in 2 frame(s) and 0.25 s",
};
constexpr std::string_view ErrorText =
    "MissingReference in DemoRange.update on 'Range': the target was destroyed (Target)";

void BM_LogMillionLines(benchmark::State& state) {
    std::size_t held = 0;
    std::size_t lines = 0;
    std::size_t errors = 0;
    for (auto _ : state) {
        const std::size_t before = heapInUse();
        Log log(nullptr);
        for (int i = 0; i < LineCount; ++i) {
            if (i % 100 == 99) {
                log.error(ErrorText);
            } else {
                log.info(InfoTexts[static_cast<std::size_t>(i) % InfoTexts.size()]);
            }
        }
        held = heapInUse() - before;
        lines = log.lines().size();
        errors = log.count(LogLevel::Error);
    }
    state.counters["heap_held_kib"] = static_cast<double>(held) / 1024.0;
    state.counters["lines_held"] = static_cast<double>(lines);
    state.counters["errors_counted"] = static_cast<double>(errors);
    state.counters["lines_per_s"] =
        benchmark::Counter(static_cast<double>(LineCount), benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_LogMillionLines)->Unit(benchmark::kMillisecond);

}  // namespace salvo::bench
