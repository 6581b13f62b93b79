#include "game/levelcheck/MeshReach.h"

namespace salvo {

namespace {

// Searches strung together for one walk: 16 x 255 polygons, far more than any level's walk takes.
constexpr int MaxSearches = 16;

}  // namespace

MeshFit fitOnMesh(const NavMesh& mesh, Vector3 position, const MeshTolerance& tolerance) {
    MeshFit fit;
    fit.point = mesh.nearest(position, {tolerance.radius, tolerance.height, tolerance.radius});
    if (!fit.point) {
        if (const std::optional<NavPoint> far = mesh.nearest(position, {FarSearch, FarSearch, FarSearch})) {
            fit.nearestDistance = Vector3::distance(position, far->position);
        }
    }
    return fit;
}

MeshReach reachOnMesh(const NavMesh& mesh, const NavPoint& from, const NavPoint& to) {
    MeshReach reach;
    reach.end = from.position;
    NavPoint at = from;
    for (int search = 0; search < MaxSearches; ++search) {
        const std::optional<NavPath> path = mesh.findPath(at, to);
        if (!path) {
            return reach;
        }
        reach.length += mesh.pathLength(at.position, path->end, path->polygons).value_or(0.f);
        reach.end = path->end;
        if (!path->partial) {
            reach.reached = true;
            return reach;
        }
        // A search that used fewer polygons than it may have found no way on; one that used them all
        // stopped at its limit, and the walk goes on from its end.
        const bool cutAtLimit = static_cast<int>(path->polygons.size()) >= NavMesh::MaxPathPolygons;
        if (!cutAtLimit || path->polygons.back() == at.polygon) {
            return reach;
        }
        at = {path->polygons.back(), path->end};
    }
    return reach;
}

}  // namespace salvo
