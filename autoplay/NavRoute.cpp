#include "autoplay/NavRoute.h"

#include <array>

#include "engine/navigation/NavMesh.h"

namespace salvo {

namespace {

// How far from the mesh a point may be to count as on it: across, and up or down.
constexpr Vector3 SnapExtents{2.f, 3.f, 2.f};
constexpr int MaxCorners = 128;
constexpr int QueryNodes = 256;  // only the straightening runs on this query

}  // namespace

NavRoute::NavRoute() = default;
NavRoute::~NavRoute() = default;

std::optional<Vector3> NavRoute::onMesh(const NavMesh& mesh, Vector3 point) {
    const std::optional<NavPoint> nearest = mesh.nearest(point, SnapExtents);
    if (!nearest) {
        return std::nullopt;
    }
    return nearest->position;
}

bool NavRoute::plan(NavMesh& mesh, Vector3 from, Vector3 to) {
    clear();
    const std::optional<NavPoint> start = mesh.nearest(from, SnapExtents);
    const std::optional<NavPoint> goal = mesh.nearest(to, SnapExtents);
    if (!start || !goal) {
        return false;
    }
    const std::optional<NavPath> path = mesh.findPath(*start, *goal);
    if (!path || path->polygons.empty()) {
        return false;
    }
    // Made again for every walk: the mesh is rebuilt when the level changes (a barricade opens), and a new
    // mesh may stand where the old one was freed.
    query_.reset(dtAllocNavMeshQuery());
    if (!query_ || dtStatusFailed(query_->init(&mesh.detour(), QueryNodes))) {
        query_.reset();
        return false;
    }
    std::array<float, 3 * MaxCorners> corners{};
    int count = 0;
    const float a[3] = {start->position.x, start->position.y, start->position.z};
    const float b[3] = {path->end.x, path->end.y, path->end.z};
    if (dtStatusFailed(query_->findStraightPath(a, b, path->polygons.data(),
                                                static_cast<int>(path->polygons.size()), corners.data(),
                                                nullptr, nullptr, &count, MaxCorners)) ||
        count <= 0) {
        return false;
    }
    for (int i = 0; i < count; ++i) {
        corners_.push_back({corners[3 * i], corners[3 * i + 1], corners[3 * i + 2]});
    }
    end_ = path->end;
    partial_ = path->partial;
    return true;
}

std::optional<Vector3> NavRoute::nextCorner(Vector3 position) {
    while (next_ < corners_.size()) {
        const Vector3 d = corners_[next_] - position;
        if (Vector3(d.x, 0.f, d.z).magnitude() > CornerReach) {
            return corners_[next_];
        }
        ++next_;
    }
    return std::nullopt;
}

bool NavRoute::cornerInStraightWalk(const NavMesh& mesh, Vector3 position) const {
    if (!active()) {
        return true;
    }
    const std::optional<NavPoint> start = mesh.nearest(position, SnapExtents);
    // Off the mesh (in the air, say) there is nothing to tell.
    return !start || mesh.straightWalk(*start, corners_[next_]);
}

}  // namespace salvo
