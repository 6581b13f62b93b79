#pragma once
// How finely the walkable ground of a level is sampled and which agents the navigation mesh is made for:
// the cell size, the agent's size and climbing limits, and Recast's region and simplification limits.
// Distances are metres, the slope is degrees; region sizes are counted in cells.

#include "engine/core/Log.h"
#include "engine/core/StableHash.h"

namespace salvo {

struct NavMeshBuildSettings {
    float cellSize = 0.2f;             // horizontal sample spacing
    float cellHeight = 0.1f;           // vertical sample spacing
    float agentRadius = 0.5f;          // clearance kept from walls and obstacles
    float agentHeight = 2.f;           // head room needed under anything overhead
    float maxClimb = 0.4f;             // highest step an agent walks up
    float maxSlope = 45.f;             // steepest walkable ground, degrees (0 to less than 90)
    int minRegionSize = 8;             // islands smaller than this many cells squared are dropped
    int mergeRegionSize = 20;          // regions smaller than this many cells squared merge into neighbours
    float maxEdgeLength = 12.f;        // longest polygon edge along a border; 0 leaves them unbounded
    float maxEdgeError = 1.3f;         // how far a simplified border may stray, in cells
    float detailSampleDistance = 6.f;  // height detail sample spacing, in cells (0.9 to 1000)
    float detailSampleMaxError = 1.f;  // how far the detail surface may stray, in cell heights

    // A copy in which each value out of its range is replaced by its default, with one warning line each
    // naming the value, so a bad designer setting never reaches Recast's asserts.
    NavMeshBuildSettings checked(Log& log) const;
    // Every value that shapes the mesh, for the cache key.
    void hashInto(StableHash& hash) const;
};

}  // namespace salvo
