/*
 * Brings navigation settings into the ranges the mesh build accepts and feeds them to a hash. The
 * check works on a copy, testing one field at a time and logging each replacement. Cell sizes are
 * settled first, because the limits for the agent's radius, height and climb are multiples of
 * them.
 */
#include "engine/navigation/NavMeshBuildSettings.h"

#include <algorithm>
#include <cmath>
#include <string_view>

#include <fmt/format.h>

namespace salvo {

namespace {

// Recast keeps erosion radii below 255 cells and span heights below 2^13 cells.
constexpr float MaxErosionCells = 254.f;
constexpr float MaxSpanCells = 8000.f;

template <class T, class Ok>
void keepOrReset(T& value, T fallback, std::string_view name, std::string_view range, Ok ok, Log& log) {
    // The fallback is assigned untested, so the caller must pass one that fits the range. The
    // warning is written before the assignment so that it shows the rejected value.
    if (!ok(value)) {
        log.warning(fmt::format("navigation setting {} = {} is out of range ({}); using {}", name, value,
                                range, fallback));
        value = fallback;
    }
}

}  // namespace

NavMeshBuildSettings NavMeshBuildSettings::checked(Log& log) const {
    const NavMeshBuildSettings defaults;
    NavMeshBuildSettings s = *this;
    const auto within = [](float lo, float hi) {
        // Both ends are inclusive; infinities and NaN fail. The limits are captured by value
        // because the returned lambda outlives them.
        return [lo, hi](float v) { return std::isfinite(v) && v >= lo && v <= hi; };
    };
    // Keep both cell sizes ahead of the agent fields, which read the corrected values from s. With
    // cells 1 m high, for example, the agent height falls back to 3 m, as the default 2 m is under
    // three cells.
    keepOrReset(s.cellSize, defaults.cellSize, "cellSize", "0.01 to 10", within(0.01f, 10.f), log);
    keepOrReset(s.cellHeight, defaults.cellHeight, "cellHeight", "0.01 to 10", within(0.01f, 10.f), log);
    // The limit scales with the cell size: cells of 0.2 m allow a radius up to 50.8 m.
    keepOrReset(s.agentRadius, std::min(defaults.agentRadius, s.cellSize * MaxErosionCells), "agentRadius",
                fmt::format("0 to {} cells", MaxErosionCells), within(0.f, s.cellSize * MaxErosionCells),
                log);
    // Recast needs at least three cells of head room.
    keepOrReset(s.agentHeight, std::max(defaults.agentHeight, 3.f * s.cellHeight), "agentHeight",
                "3 to 8000 cell heights", within(3.f * s.cellHeight, MaxSpanCells * s.cellHeight), log);
    keepOrReset(s.maxClimb, defaults.maxClimb, "maxClimb", "0 to 8000 cell heights",
                within(0.f, MaxSpanCells * s.cellHeight), log);
    keepOrReset(s.maxSlope, defaults.maxSlope, "maxSlope", "0 to 89.9 degrees", within(0.f, 89.9f), log);
    const auto cells = [](int v) { return v >= 0 && v <= 100'000; };
    keepOrReset(s.minRegionSize, defaults.minRegionSize, "minRegionSize", "0 to 100000", cells, log);
    keepOrReset(s.mergeRegionSize, defaults.mergeRegionSize, "mergeRegionSize", "0 to 100000", cells, log);
    keepOrReset(s.maxEdgeLength, defaults.maxEdgeLength, "maxEdgeLength", "0 to 10000", within(0.f, 1e4f),
                log);
    keepOrReset(s.maxEdgeError, defaults.maxEdgeError, "maxEdgeError", "0 to 100", within(0.f, 100.f), log);
    // Recast documents 0 as "no detail samples", but Debian's build crashes on anything below 0.9 cells.
    keepOrReset(s.detailSampleDistance, defaults.detailSampleDistance, "detailSampleDistance", "0.9 to 1000",
                within(0.9f, 1000.f), log);
    keepOrReset(s.detailSampleMaxError, defaults.detailSampleMaxError, "detailSampleMaxError", "0 to 1000",
                within(0.f, 1000.f), log);
    return s;
}

// Hashes the fields as they stand, so replaced values count only when this is called on the copy
// from checked(). A new field that shapes the mesh must be added here, or settings differing only
// in it would share a key.
void NavMeshBuildSettings::hashInto(StableHash& hash) const {
    hash.add(cellSize)
        .add(cellHeight)
        .add(agentRadius)
        .add(agentHeight)
        .add(maxClimb)
        .add(maxSlope)
        .add(minRegionSize)
        .add(mergeRegionSize)
        .add(maxEdgeLength)
        .add(maxEdgeError)
        .add(detailSampleDistance)
        .add(detailSampleMaxError);
}

}  // namespace salvo
