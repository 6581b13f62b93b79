#pragma once
// What a navigation mesh is built from: the triangles of the walkable boxes (their tops become floor where
// they are flat enough), the triangles of the obstacle boxes (never walkable), and each obstacle's
// footprint, which is cut out of the floor with the agent radius around it. Its hash is the cache key.

#include <array>
#include <cstdint>
#include <vector>

#include "engine/math/Vector3.h"
#include "engine/navigation/NavMeshBuildSettings.h"

namespace salvo {

// An obstacle's outline seen from above (a convex polygon, x and z used) and the heights it spans.
struct ObstacleFootprint {
    std::vector<float> outline;  // x, y, z per point
    float minY = 0.f;
    float maxY = 0.f;
};

struct NavMeshInput {
    std::vector<float> vertices;         // x, y, z per vertex
    std::vector<int> triangles;          // three vertex indices per triangle
    std::vector<unsigned char> blocked;  // per triangle: 1 for an obstacle's, 0 for a walkable box's
    std::vector<ObstacleFootprint> obstacles;

    // Adds a box given by its eight corners in world space, corner i at (x, y, z) = bits (0, 1, 2) of i
    // (0 = the low side in the box's own frame). Any rotation, scale and mirroring is fine.
    void addBox(const std::array<Vector3, 8>& corners, bool walkable);

    int triangleCount() const { return static_cast<int>(triangles.size() / 3); }
    int vertexCount() const { return static_cast<int>(vertices.size() / 3); }
    bool hasWalkable() const;

    // Stable over runs and builds: the same boxes and settings give the same number.
    std::uint64_t hash(const NavMeshBuildSettings& settings) const;
};

}  // namespace salvo
