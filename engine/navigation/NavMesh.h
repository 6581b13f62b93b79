#pragma once
// A loaded navigation mesh and the queries the game makes on it: the nearest point of the mesh to a
// position, a path between two points of the mesh, and the length of a path. Every query checks its
// arguments first, because Detour is built with its asserts on and a bad argument would end the game.

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include <DetourNavMesh.h>
#include <DetourNavMeshQuery.h>

#include "engine/math/Vector3.h"
#include "engine/navigation/NavMeshBlob.h"

namespace salvo {

struct NavPoint {
    dtPolyRef polygon = 0;
    Vector3 position;
};

struct NavPath {
    std::vector<dtPolyRef> polygons;  // from the start's polygon on, never empty
    Vector3 end;                      // the destination, or the nearest reachable point to it
    bool partial = false;             // the destination itself cannot be reached
};

class NavMesh {
  public:
    // The crowd's path corridors hold 256 polygons; a path stays below that.
    static constexpr int MaxPathPolygons = 255;
    // Search nodes of one path query; enough for paths across a large level.
    static constexpr int SearchNodes = 8192;

    // Takes over the bytes; null, with the reason, when they are not a safe Detour tile or Detour refuses
    // them.
    static std::unique_ptr<NavMesh> create(NavMeshBlob data, std::string& problem);
    NavMesh(const NavMesh&) = delete;
    NavMesh& operator=(const NavMesh&) = delete;
    ~NavMesh();

    int polygonCount() const { return polygons_; }
    dtNavMesh& detour() { return *mesh_; }
    const dtQueryFilter& filter() const { return filter_; }

    // The closest point of the mesh within the box of these half extents around the position.
    std::optional<NavPoint> nearest(Vector3 position, Vector3 halfExtents) const;
    std::optional<NavPath> findPath(const NavPoint& from, const NavPoint& to) const;
    // The path a search found, polygons from the start's on (Detour's result, at most MaxPathPolygons), to
    // the point asked for: its end is that point, or the nearest point of the last polygon when the search
    // did not reach the point's own.
    std::optional<NavPath> pathThrough(std::span<const dtPolyRef> polygons, const NavPoint& to) const;
    // Length of the straightened path from `from` to `to` through the polygons.
    std::optional<float> pathLength(Vector3 from, Vector3 to, std::span<const dtPolyRef> polygons) const;
    bool isValid(dtPolyRef polygon) const;
    // Whether a straight walk along the mesh from `from` reaches the point above or below `to` without
    // leaving the mesh (Detour's ray across the polygons; a ray longer than 256 polygons counts as
    // reaching).
    bool straightWalk(const NavPoint& from, Vector3 to) const;

  private:
    NavMesh() = default;

    struct MeshFree {
        void operator()(dtNavMesh* mesh) const { dtFreeNavMesh(mesh); }
    };
    struct QueryFree {
        void operator()(dtNavMeshQuery* query) const { dtFreeNavMeshQuery(query); }
    };
    std::unique_ptr<dtNavMesh, MeshFree> mesh_;
    std::unique_ptr<dtNavMeshQuery, QueryFree> query_;
    dtQueryFilter filter_;
    int polygons_ = 0;
};

bool isFinite(Vector3 v);

}  // namespace salvo
