#pragma once
// Turns the level's walkable and obstacle boxes into a navigation mesh with Recast: the triangles are
// sampled into a height field, ledges and low ceilings are filtered out, obstacles are cut out, the floor
// is shrunk by the agent radius, split into regions, traced into polygons with a height detail, and laid
// out as one Detour tile.

#include <string>

#include "engine/navigation/NavMeshBlob.h"
#include "engine/navigation/NavMeshBuildSettings.h"
#include "engine/navigation/NavMeshInput.h"

namespace salvo {

struct NavMeshBuildResult {
    NavMeshBlob data;  // empty when no mesh was made
    int polygons = 0;
    std::string problem;  // why no mesh was made
};

// The settings are taken as they are; pass them through NavMeshBuildSettings::checked first.
NavMeshBuildResult buildNavMesh(const NavMeshInput& input, const NavMeshBuildSettings& settings);

}  // namespace salvo
