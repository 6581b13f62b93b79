/*
 * Wraps one Detour tile and the query object bound to it, and turns Detour's status codes and raw
 * float arrays into optionals. A point from nearest feeds findPath, whose polygons go on to
 * pathThrough to settle where the path ends; pathLength then measures such a corridor. create
 * hands out a mesh only once both Detour objects are initialised, so the methods use the query
 * without a null test. They are const, yet share that query's search nodes, so they must not run
 * concurrently.
 */
#include "engine/navigation/NavMesh.h"

#include <array>
#include <cmath>

#include <fmt/format.h>

namespace salvo {

namespace {

// A corridor of MaxPathPolygons, 255, has 254 shared edges; one corner for each, plus start and
// end, makes 256.
constexpr int MaxCorners = 256;

}  // namespace

// Range tests alone don't stop a NaN: a comparison such as halfExtents.x < 0 is false for it.
bool isFinite(Vector3 v) {
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

std::unique_ptr<NavMesh> NavMesh::create(NavMeshBlob data, std::string& problem) {
    problem = data.problem();
    if (!problem.empty()) {
        return nullptr;
    }
    std::unique_ptr<NavMesh> mesh(new NavMesh());
    mesh->mesh_.reset(dtAllocNavMesh());
    mesh->query_.reset(dtAllocNavMeshQuery());
    if (!mesh->mesh_ || !mesh->query_) {
        problem = "out of memory";
        return nullptr;
    }
    const int size = static_cast<int>(data.size());
    // Nothing owns the bytes from here until init succeeds; with DT_TILE_FREE_DATA the mesh then
    // frees them itself.
    unsigned char* bytes = data.release();
    const dtStatus status = mesh->mesh_->init(bytes, size, DT_TILE_FREE_DATA);
    if (dtStatusFailed(status)) {
        // A refused tile stays ours to free.
        dtFree(bytes);
        problem = fmt::format("Detour refused the mesh (status {:#x})", status);
        return nullptr;
    }
    // A failure here needs no dtFree: the tile belongs to the mesh by now and goes with it on
    // return.
    if (dtStatusFailed(mesh->query_->init(mesh->mesh_.get(), SearchNodes))) {
        problem = "Detour could not make a query for the mesh";
        return nullptr;
    }
    const dtNavMesh& detour = *mesh->mesh_;
    // Detour's single-tile init puts its tile at index 0, so that header's count covers the whole
    // mesh.
    const dtMeshTile* tile = detour.getTile(0);
    mesh->polygons_ = tile != nullptr && tile->header != nullptr ? tile->header->polyCount : 0;
    return mesh;
}

// Members die in reverse order of declaration, so the query goes before the mesh it points into.
NavMesh::~NavMesh() = default;

std::optional<NavPoint> NavMesh::nearest(Vector3 position, Vector3 halfExtents) const {
    if (!isFinite(position) || !isFinite(halfExtents) || halfExtents.x < 0.f || halfExtents.y < 0.f ||
        halfExtents.z < 0.f) {
        return std::nullopt;
    }
    NavPoint found;
    float point[3] = {};
    const float center[3] = {position.x, position.y, position.z};
    const float extents[3] = {halfExtents.x, halfExtents.y, halfExtents.z};
    // Detour reports success even when no polygon is found and leaves the reference 0, so both are
    // tested.
    if (dtStatusFailed(query_->findNearestPoly(center, extents, &filter_, &found.polygon, point)) ||
        found.polygon == 0) {
        return std::nullopt;
    }
    found.position = {point[0], point[1], point[2]};
    // Detour picks among polygons whose bounds touch the box, so the point itself may lie outside it.
    const Vector3 off = found.position - position;
    // With half extents of 1, a polygon whose bounds touch the box but whose closest point is 3
    // metres off in x is refused, since 3 > 1.
    if (std::abs(off.x) > halfExtents.x || std::abs(off.y) > halfExtents.y ||
        std::abs(off.z) > halfExtents.z) {
        return std::nullopt;
    }
    return found;
}

std::optional<NavPath> NavMesh::findPath(const NavPoint& from, const NavPoint& to) const {
    if (!isValid(from.polygon) || !isValid(to.polygon) || !isFinite(from.position) ||
        !isFinite(to.position)) {
        return std::nullopt;
    }
    std::array<dtPolyRef, MaxPathPolygons> buffer{};
    int count = 0;
    const float start[3] = {from.position.x, from.position.y, from.position.z};
    const float end[3] = {to.position.x, to.position.y, to.position.z};
    const dtStatus status = query_->findPath(from.polygon, to.polygon, start, end, &filter_, buffer.data(),
                                             &count, MaxPathPolygons);
    // An unreachable goal is no failure to Detour: it returns the corridor to the polygon it got
    // nearest, which pathThrough recognises by its last polygon.
    if (dtStatusFailed(status) || count <= 0) {
        return std::nullopt;
    }
    return pathThrough({buffer.data(), static_cast<std::size_t>(count)}, to);
}

std::optional<NavPath> NavMesh::pathThrough(std::span<const dtPolyRef> polygons, const NavPoint& to) const {
    if (polygons.empty() || polygons.size() > static_cast<std::size_t>(MaxPathPolygons) ||
        !isFinite(to.position)) {
        return std::nullopt;
    }
    NavPath path;
    path.polygons.assign(polygons.begin(), polygons.end());
    path.end = to.position;
    // Polygons 3, 7, 9 toward a point on 9 give a full path ending at that point; toward a point
    // on 12 the path is partial and ends at the point of 9 closest to it.
    path.partial = path.polygons.back() != to.polygon;
    if (path.partial) {
        const float end[3] = {to.position.x, to.position.y, to.position.z};
        float closest[3] = {};
        if (!isValid(path.polygons.back()) ||
            dtStatusFailed(query_->closestPointOnPoly(path.polygons.back(), end, closest, nullptr))) {
            return std::nullopt;
        }
        path.end = {closest[0], closest[1], closest[2]};
    }
    return path;
}

std::optional<float> NavMesh::pathLength(Vector3 from, Vector3 to,
                                         std::span<const dtPolyRef> polygons) const {
    if (polygons.empty() || !isFinite(from) || !isFinite(to) || !isValid(polygons.front())) {
        return std::nullopt;
    }
    std::array<float, 3 * MaxCorners> corners{};
    int count = 0;
    const float start[3] = {from.x, from.y, from.z};
    const float end[3] = {to.x, to.y, to.z};
    if (dtStatusFailed(query_->findStraightPath(start, end, polygons.data(),
                                                static_cast<int>(polygons.size()), corners.data(), nullptr,
                                                nullptr, &count, MaxCorners)) ||
        count <= 0) {
        return std::nullopt;
    }
    float length = 0.f;
    // Starting at `from` adds any gap between it and the first corner. Corners (0,0,0), (3,0,0),
    // (3,0,4) from the origin give 0 + 3 + 4 = 7.
    Vector3 previous = from;
    for (int i = 0; i < count; ++i) {
        const Vector3 corner{corners[3 * i], corners[3 * i + 1], corners[3 * i + 2]};
        length += Vector3::distance(previous, corner);
        previous = corner;
    }
    return length;
}

bool NavMesh::isValid(dtPolyRef polygon) const {
    // A polygon the filter excludes counts as invalid too, even if the mesh holds it.
    return polygon != 0 && query_->isValidPolyRef(polygon, &filter_);
}

bool NavMesh::straightWalk(const NavPoint& from, Vector3 to) const {
    constexpr int MaxCrossed = 256;
    std::array<dtPolyRef, MaxCrossed> crossed{};
    int count = 0;
    float hitAt = 0.f;
    float normal[3] = {};
    const float a[3] = {from.position.x, from.position.y, from.position.z};
    const float b[3] = {to.x, to.y, to.z};
    if (from.polygon == 0 || dtStatusFailed(query_->raycast(from.polygon, a, b, &filter_, &hitAt, normal,
                                                            crossed.data(), &count, MaxCrossed))) {
        return false;
    }
    // Detour gives FLT_MAX for a ray that reaches its end.
    return hitAt > 1.f || count >= MaxCrossed;
}

}  // namespace salvo
