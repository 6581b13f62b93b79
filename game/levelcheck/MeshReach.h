#pragma once
// The two questions the level check asks of a navigation mesh: does a place stand on it, and can one walk
// from one place of it to another, how far. Distances are metres.

#include <optional>

#include "engine/math/Vector3.h"
#include "engine/navigation/NavMesh.h"

namespace salvo {

// How far a place may be from the mesh and still count as on it: within the agents' radius across (the
// mesh keeps that far from walls, so a place by a wall stands in the gap), and within their height up or
// down (objects stand at their pivot: a trigger's box centre, a character's middle).
struct MeshTolerance {
    float radius = 0.5f;
    float height = 2.f;
};

struct MeshFit {
    std::optional<NavPoint> point;  // set when the place is on the mesh
    // Otherwise: how far the nearest polygon is, when there is one within FarSearch metres.
    std::optional<float> nearestDistance;
};

struct MeshReach {
    bool reached = false;
    Vector3 end;         // the destination, or the nearest point to it that the walk reaches
    float length = 0.f;  // of the walk found, straightened, up to `end`
};

// Half extent of the box searched for the nearest polygon of a place that is not on the mesh.
inline constexpr float FarSearch = 100.f;

MeshFit fitOnMesh(const NavMesh& mesh, Vector3 position, const MeshTolerance& tolerance);
// The walk from one point of the mesh to another. A search gives at most NavMesh::MaxPathPolygons polygons;
// a longer walk is searched on from where that one stopped, so a large level is not taken for a cut one.
MeshReach reachOnMesh(const NavMesh& mesh, const NavPoint& from, const NavPoint& to);

}  // namespace salvo
