/*
 * Draws one checked level from above, using the world's x and z as the plan's axes. The navigation
 * mesh is first read into outlines, and the positions of the start and the places set the extent
 * of the picture. Mesh polygons that meet this extent are added first, then each place with its
 * walk, then the start and the title. Walks are traced again on the mesh here, since a checked
 * place keeps only the two ends. Failures come back as an empty path with the reason in problem.
 */
#include "app/LevelPicture.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <optional>
#include <vector>

#include <DetourNavMeshQuery.h>
#include <fmt/format.h>

#include "engine/navigation/NavMesh.h"
#include "game/levelcheck/LevelChecker.h"
#include "picture/TopDownPicture.h"

namespace salvo {

namespace {

constexpr Rgba MeshFill{0.82, 0.82, 0.82, 1.0};
constexpr Rgba MeshEdge{0.62, 0.62, 0.62, 1.0};
constexpr Rgba Good{0.1, 0.62, 0.2, 1.0};
constexpr Rgba Bad{0.85, 0.1, 0.1, 1.0};
constexpr Rgba Start{0.1, 0.3, 0.9, 1.0};
constexpr double PlaceRadius = 0.4;  // metres
constexpr double Margin = 8.0;       // metres of ground shown around the level's places

// Height is dropped, so places on different floors above one another fall on the same spot.
PlanPoint plan(Vector3 p) {
    return {p.x, p.z};
}

// The mesh's polygons seen from above, one outline each, read from its single Detour tile.
std::vector<std::vector<PlanPoint>> meshOutlines(NavMesh& mesh) {
    std::vector<std::vector<PlanPoint>> outlines;
    const dtNavMesh& detour = mesh.detour();
    // Only tile 0 is read, so a mesh built of several tiles would show just that one. A missing or
    // empty tile gives no outlines, and the picture is still drawn.
    const dtMeshTile* tile = detour.getTile(0);
    if (tile == nullptr || tile->header == nullptr) {
        return outlines;
    }
    for (int i = 0; i < tile->header->polyCount; ++i) {
        const dtPoly& poly = tile->polys[i];
        // Detour's other polygon type is the off-mesh connection, a link between two points with
        // no area to outline.
        if (poly.getType() != DT_POLYTYPE_GROUND) {
            continue;
        }
        std::vector<PlanPoint>& outline = outlines.emplace_back();
        for (int v = 0; v < poly.vertCount; ++v) {
            // Vertices lie in one array as x, y, z triples: vertex 5 starts at float 15, and its x
            // and z are floats 15 and 17.
            const float* at = &tile->verts[3 * poly.verts[v]];
            outline.push_back({at[0], at[2]});
        }
    }
    return outlines;
}

// Detour allocates queries through its own allocator, so they must go back through its own free
// function and not through delete.
struct QueryFree {
    void operator()(dtNavMeshQuery* query) const { dtFreeNavMeshQuery(query); }
};

// The corners of the walk from one end to the other, as an agent would take it; the two ends alone when it
// cannot be traced. A walk longer than one search is traced as far as one search goes, then straight on.
std::vector<PlanPoint> route(NavMesh& mesh, Vector3 from, Vector3 to) {
    std::vector<PlanPoint> corners{plan(from)};
    constexpr Vector3 Near{0.5f, 1.f, 0.5f};  // both ends are points of the mesh already
    const std::optional<NavPoint> a = mesh.nearest(from, Near);
    const std::optional<NavPoint> b = mesh.nearest(to, Near);
    // A path is sought only when both ends were found on the mesh. Without one the block below is
    // skipped, and the result is the straight line between from and to.
    const std::optional<NavPath> path = a && b ? mesh.findPath(*a, *b) : std::nullopt;
    const std::unique_ptr<dtNavMeshQuery, QueryFree> query(dtAllocNavMeshQuery());
    if (path && query && dtStatusSucceed(query->init(&mesh.detour(), NavMesh::SearchNodes))) {
        constexpr int MaxCorners = 256;
        std::vector<float> points(3 * MaxCorners);
        int count = 0;
        const float start[3] = {a->position.x, a->position.y, a->position.z};
        // The path's own end is used here rather than b, so that the straight path stops where the
        // found polygons lead, even when they fall short of the goal.
        const float end[3] = {path->end.x, path->end.y, path->end.z};
        if (dtStatusSucceed(query->findStraightPath(start, end, path->polygons.data(),
                                                    static_cast<int>(path->polygons.size()), points.data(),
                                                    nullptr, nullptr, &count, MaxCorners))) {
            for (std::size_t i = 0; i < static_cast<std::size_t>(count); ++i) {
                // Detour's first point is the start itself, so it may repeat the corner put in
                // from the caller's position.
                corners.push_back({points[3 * i], points[3 * i + 2]});
            }
        }
    }
    // The wanted end is added whatever happened above. This gives the line its second point when
    // tracing failed, and its last straight stretch when the path stopped short.
    corners.push_back(plan(to));
    return corners;
}

void cross(TopDownPicture& picture, PlanPoint at, const PlanStyle& style) {
    constexpr double Arm = 0.5;  // metres
    picture.line({at.x - Arm, at.z - Arm}, {at.x + Arm, at.z + Arm}, style);
    picture.line({at.x - Arm, at.z + Arm}, {at.x + Arm, at.z - Arm}, style);
}

void drawPlace(TopDownPicture& picture, const CheckedPlace& place, NavMesh* mesh) {
    const Rgba colour = place.ok() ? Good : Bad;
    // A place off the mesh, or one whose walk starts and ends at the same point, gets its dot but
    // no line.
    if (place.onMesh && place.walkFrom != place.walkEnd) {
        const PlanStyle walk{{0, 0, 0, 0}, colour, 1.5, !place.reached};
        if (mesh != nullptr) {
            picture.polyline(route(*mesh, place.walkFrom, place.walkEnd), walk);
        } else {
            picture.line(plan(place.walkFrom), plan(place.walkEnd), walk);
        }
        if (!place.reached) {
            cross(picture, plan(place.walkEnd), {{0, 0, 0, 0}, Bad, 2.0, false});
        }
    }
    picture.circle(plan(place.position), PlaceRadius, {colour, {0, 0, 0, 1}, 1.0, false});
    if (!place.ok()) {
        picture.label({place.position.x + 0.6, place.position.z + 0.6}, place.object, Bad);
    }
}

}  // namespace

std::filesystem::path drawLevelPicture(const std::filesystem::path& folder, const std::string& scene,
                                       const CheckedLevel& level, NavMesh* mesh, std::string& problem) {
    const std::vector<std::vector<PlanPoint>> outlines =
        mesh != nullptr ? meshOutlines(*mesh) : std::vector<std::vector<PlanPoint>>{};
    // The level's own ground: a scene often holds the arenas of all its levels side by side.
    PlanExtent extent;
    // Only the start and the places count here, not the walks, so a long detour may run past the
    // edge of the picture.
    extent.add(plan(level.start.position));
    for (const CheckedPlace& place : level.places) {
        extent.add(plan(place.position));
    }
    try {
        const PlanBounds shown = extent.grown(Margin);
        TopDownPicture picture(shown);
        for (const auto& outline : outlines) {
            PlanExtent box;
            for (const PlanPoint& p : outline) {
                box.add(p);
            }
            // The test uses the polygon's bounding box, so a polygon that is partly in view is
            // kept whole, while those of distant arenas are left out.
            if (box.meets(shown)) {
                picture.polygon(outline, {MeshFill, MeshEdge, 0.5, false});
            }
        }
        for (const CheckedPlace& place : level.places) {
            drawPlace(picture, place, mesh);
        }
        const Rgba startColour = level.start.onMesh ? Start : Bad;
        picture.circle(plan(level.start.position), 0.8, {{0, 0, 0, 0}, startColour, 3.0, false});
        picture.label({level.start.position.x + 1.0, level.start.position.z - 1.0},
                      level.start.onMesh ? "start" : "start (off the mesh)", startColour);
        // The title hangs on the extent before it was grown, one metre beyond the greatest z of
        // the places, which puts it inside the added margin.
        picture.label({extent.bounds.minX, extent.bounds.maxZ + 1.0},
                      fmt::format("{} level {}", scene, level.level), {0, 0, 0, 1}, 14.0);
        // The error code keeps a failure from throwing and is not read: a folder that could not be
        // made shows up when the file is saved.
        std::error_code ec;
        std::filesystem::create_directories(folder, ec);
        std::filesystem::path file = folder / fmt::format("{}-level{}.png", scene, level.level);
        if (!picture.save(file, problem)) {
            return {};
        }
        return file;
    } catch (const std::exception& e) {
        // Errors thrown while drawing or formatting are turned into the same result as a failed
        // save, so the caller has one case to handle.
        problem = e.what();
        return {};
    }
}

}  // namespace salvo
