/*
 * Turns the designer's fields into the two structs NavigationSystem::rebuild() works from, one for
 * the mesh and one for the crowd. Values are copied raw; rebuild() then calls checked() on each
 * struct.
 */
#include "engine/navigation/NavigationSettings.h"

#include <fmt/format.h>

#include "engine/navigation/NavMesh.h"

namespace salvo {

namespace {

// Detour's crowd indexes its agents' neighbour grid with 16 bits.
constexpr int MaxCrowd = 16'000;

}  // namespace

CrowdSettings CrowdSettings::checked(Log& log) const {
    const CrowdSettings defaults;
    CrowdSettings s = *this;
    // Out of range means the default, not the nearest limit: 20000 becomes 1024, not 16000.
    if (s.maxAgents < 1 || s.maxAgents > MaxCrowd) {
        log.warning(fmt::format("navigation setting maxAgents = {} is out of range (1 to {}); using {}",
                                s.maxAgents, MaxCrowd, defaults.maxAgents));
        s.maxAgents = defaults.maxAgents;
    }
    const Vector3 e = s.placementExtents;
    // One bad component replaces all three: (5, -1, 5) becomes (2, 2, 2). NaN fails every
    // comparison, so isFinite must catch it; zero passes.
    if (!isFinite(e) || e.x < 0.f || e.y < 0.f || e.z < 0.f || e.x > 1e4f || e.y > 1e4f || e.z > 1e4f) {
        log.warning(fmt::format(
            "navigation setting placementExtents = ({}, {}, {}) is out of range (0 to 10000 each); using "
            "({}, {}, {})",
            e.x, e.y, e.z, defaults.placementExtents.x, defaults.placementExtents.y,
            defaults.placementExtents.z));
        s.placementExtents = defaults.placementExtents;
    }
    return s;
}

NavMeshBuildSettings NavigationSettings::build() const {
    // A setting not copied here silently keeps its default.
    NavMeshBuildSettings s;
    s.cellSize = cellSize;
    s.cellHeight = cellHeight;
    s.agentRadius = agentRadius;
    s.agentHeight = agentHeight;
    s.maxClimb = maxClimb;
    s.maxSlope = maxSlope;
    s.minRegionSize = minRegionSize;
    s.mergeRegionSize = mergeRegionSize;
    s.maxEdgeLength = maxEdgeLength;
    s.maxEdgeError = maxEdgeError;
    s.detailSampleDistance = detailSampleDistance;
    s.detailSampleMaxError = detailSampleMaxError;
    return s;
}

CrowdSettings NavigationSettings::crowd() const {
    // Filled by position, so this follows the member order of CrowdSettings.
    return {maxAgents, placementExtents};
}

}  // namespace salvo
