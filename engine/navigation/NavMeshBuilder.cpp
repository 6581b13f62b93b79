#include "engine/navigation/NavMeshBuilder.h"

#include <cmath>
#include <cstdarg>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <DetourNavMesh.h>
#include <DetourNavMeshBuilder.h>
#include <Recast.h>
#include <fmt/format.h>

namespace salvo {

namespace {

// The height field holds one span list per cell; beyond this many cells a level is too fine to build in
// one piece (the cell size should grow).
constexpr std::int64_t MaxCells = 25'000'000;
// Detour polygon meshes index their vertices with 16 bits.
constexpr int MaxVertices = 0xfffe;
constexpr unsigned short WalkableFlag = 1;

// Keeps the first error Recast reports, for the build's problem line.
class RecastErrors : public rcContext {
  public:
    RecastErrors() : rcContext(true) { enableTimer(false); }
    const std::string& first() const { return first_; }

  protected:
    void doLog(const rcLogCategory category, const char* message, const int length) override {
        if (category == RC_LOG_ERROR && first_.empty() && message != nullptr && length > 0) {
            first_.assign(message, static_cast<std::size_t>(length));
        }
    }

  private:
    std::string first_;
};

template <class T, void (*Free)(T*)>
struct RecastFree {
    void operator()(T* p) const { Free(p); }
};
using Heightfield = std::unique_ptr<rcHeightfield, RecastFree<rcHeightfield, rcFreeHeightField>>;
using CompactHeightfield =
    std::unique_ptr<rcCompactHeightfield, RecastFree<rcCompactHeightfield, rcFreeCompactHeightfield>>;
using ContourSet = std::unique_ptr<rcContourSet, RecastFree<rcContourSet, rcFreeContourSet>>;
using PolyMesh = std::unique_ptr<rcPolyMesh, RecastFree<rcPolyMesh, rcFreePolyMesh>>;
using PolyMeshDetail = std::unique_ptr<rcPolyMeshDetail, RecastFree<rcPolyMeshDetail, rcFreePolyMeshDetail>>;

NavMeshBuildResult failure(std::string problem) {
    NavMeshBuildResult result;
    result.problem = std::move(problem);
    return result;
}

std::string inputProblem(const NavMeshInput& input) {
    if (input.vertices.size() % 3 != 0 || input.triangles.size() % 3 != 0 ||
        input.blocked.size() != input.triangles.size() / 3) {
        return "input arrays do not fit together";
    }
    for (const float v : input.vertices) {
        if (!std::isfinite(v)) {
            return "a vertex is not finite";
        }
    }
    const int vertices = input.vertexCount();
    for (const int t : input.triangles) {
        if (t < 0 || t >= vertices) {
            return "a triangle points at a missing vertex";
        }
    }
    for (const ObstacleFootprint& o : input.obstacles) {
        if (o.outline.size() < 9 || o.outline.size() % 3 != 0) {
            return "an obstacle outline has fewer than three points";
        }
    }
    if (!input.hasWalkable()) {
        return "no walkable geometry";
    }
    return {};
}

// One build on its way through the stages: the context that keeps Recast's first error, the grid, and
// what each stage hands to the next. A stage that fails says why in `problem` and returns false; no later
// stage runs then.
struct Build {
    Build(const NavMeshInput& input, const NavMeshBuildSettings& settings)
        : input(input), settings(settings) {}

    bool fail(std::string why) {
        problem = std::move(why);
        return false;
    }
    // With Recast's own reason when it logged one.
    bool recastFailed(std::string_view step) {
        return fail(context.first().empty() ? fmt::format("Recast could not {}", step)
                                            : fmt::format("Recast could not {}: {}", step, context.first()));
    }

    const NavMeshInput& input;
    const NavMeshBuildSettings& settings;
    RecastErrors context;
    rcConfig cfg{};
    Heightfield solid;
    CompactHeightfield compact;
    ContourSet contours;
    PolyMesh polygons;
    PolyMeshDetail detail;
    std::string problem;
};

// The settings in Recast's units. Horizontal sizes become cells of cellSize metres, vertical ones cells of
// cellHeight metres: the agent's height and radius round up and its climb down, so the mesh never
// promises more room or a higher step than the settings allow.
rcConfig recastConfig(const NavMeshBuildSettings& s) {
    rcConfig cfg{};
    cfg.cs = s.cellSize;
    cfg.ch = s.cellHeight;
    cfg.walkableSlopeAngle = s.maxSlope;                                       // degrees
    cfg.walkableHeight = static_cast<int>(std::ceil(s.agentHeight / cfg.ch));  // cells up
    cfg.walkableClimb = static_cast<int>(std::floor(s.maxClimb / cfg.ch));     // cells up
    cfg.walkableRadius = static_cast<int>(std::ceil(s.agentRadius / cfg.cs));  // cells across
    cfg.maxEdgeLen = static_cast<int>(s.maxEdgeLength / cfg.cs);               // cells; 0 = unbounded
    cfg.maxSimplificationError = s.maxEdgeError;                               // cells
    cfg.minRegionArea = s.minRegionSize * s.minRegionSize;                     // cells squared
    cfg.mergeRegionArea = s.mergeRegionSize * s.mergeRegionSize;               // cells squared
    cfg.maxVertsPerPoly = DT_VERTS_PER_POLYGON;  // the most a Detour polygon holds
    // Metres between detail samples; 0 takes no samples beyond the polygon's own corners.
    cfg.detailSampleDist =
        cfg.cs * s.detailSampleDistance;  // metres; checked() keeps it at 0.9 cells or more
    cfg.detailSampleMaxError = cfg.ch * s.detailSampleMaxError;  // metres
    return cfg;
}

// The grid over the input's bounds, at most MaxCells cells across x and z.
bool placeGrid(Build& b) {
    rcConfig& cfg = b.cfg;
    cfg = recastConfig(b.settings);
    rcCalcBounds(b.input.vertices.data(), b.input.vertexCount(), cfg.bmin, cfg.bmax);
    // A floor exactly one cell wide would sample to nothing; a cell of margin keeps its edges.
    cfg.bmin[0] -= cfg.cs;
    cfg.bmin[2] -= cfg.cs;
    cfg.bmax[0] += cfg.cs;
    cfg.bmax[2] += cfg.cs;
    const double cellsX = std::ceil((double(cfg.bmax[0]) - cfg.bmin[0]) / cfg.cs);
    const double cellsZ = std::ceil((double(cfg.bmax[2]) - cfg.bmin[2]) / cfg.cs);
    // Written to hold for a count that is not a number too.
    if (!(cellsX * cellsZ <= double(MaxCells))) {
        return b.fail(
            fmt::format("the level spans {:.0f} x {:.0f} cells, more than {}; use a larger cell size", cellsX,
                        cellsZ, MaxCells));
    }
    rcCalcGridSize(cfg.bmin, cfg.bmax, cfg.cs, &cfg.width, &cfg.height);
    if (cfg.width <= 0 || cfg.height <= 0) {
        return b.fail("the level has no extent");
    }
    return true;
}

// Samples the triangles into the height field's spans: ground no steeper than maxSlope is walkable, an
// obstacle's triangles never are. Spans less than walkableClimb cells apart in height merge.
bool rasterise(Build& b) {
    const rcConfig& cfg = b.cfg;
    const float* verts = b.input.vertices.data();
    const int nverts = b.input.vertexCount();
    const int ntris = b.input.triangleCount();
    b.solid.reset(rcAllocHeightfield());
    if (!b.solid || !rcCreateHeightfield(&b.context, *b.solid, cfg.width, cfg.height, cfg.bmin, cfg.bmax,
                                         cfg.cs, cfg.ch)) {
        return b.recastFailed("make the height field");
    }
    std::vector<unsigned char> areas(static_cast<std::size_t>(ntris), RC_NULL_AREA);
    rcMarkWalkableTriangles(&b.context, cfg.walkableSlopeAngle, verts, nverts, b.input.triangles.data(),
                            ntris, areas.data());
    for (int i = 0; i < ntris; ++i) {
        if (b.input.blocked[static_cast<std::size_t>(i)] != 0) {
            areas[static_cast<std::size_t>(i)] = RC_NULL_AREA;
        }
    }
    if (!rcRasterizeTriangles(&b.context, verts, nverts, b.input.triangles.data(), areas.data(), ntris,
                              *b.solid, cfg.walkableClimb)) {
        return b.recastFailed("sample the triangles");
    }
    return true;
}

// Keeps only ground an agent can stand on: a low step onto an obstacle stays walkable (up to
// walkableClimb cells), ledges with a drop beyond it do not, nor floor with less than walkableHeight cells
// of head room. Never fails.
bool filterSpans(Build& b) {
    const rcConfig& cfg = b.cfg;
    rcFilterLowHangingWalkableObstacles(&b.context, cfg.walkableClimb, *b.solid);
    rcFilterLedgeSpans(&b.context, cfg.walkableHeight, cfg.walkableClimb, *b.solid);
    rcFilterWalkableLowHeightSpans(&b.context, cfg.walkableHeight, *b.solid);
    return true;
}

// The open space above each walkable span, with its neighbours an agent can step to; the height field
// is not needed after it.
bool compactHeightfield(Build& b) {
    b.compact.reset(rcAllocCompactHeightfield());
    if (!b.compact || !rcBuildCompactHeightfield(&b.context, b.cfg.walkableHeight, b.cfg.walkableClimb,
                                                 *b.solid, *b.compact)) {
        return b.recastFailed("compact the height field");
    }
    b.solid.reset();
    return true;
}

// Cuts the obstacles' footprints out (maxClimb metres beyond their height either way), then shrinks the
// floor by walkableRadius cells. Cut before eroding, so the agent radius is kept clear around obstacles
// as around walls; low obstacles that the climb filter made walkable again are cut too.
bool cutObstaclesAndErode(Build& b) {
    for (const ObstacleFootprint& o : b.input.obstacles) {
        rcMarkConvexPolyArea(&b.context, o.outline.data(), static_cast<int>(o.outline.size() / 3),
                             o.minY - b.settings.maxClimb, o.maxY + b.settings.maxClimb, RC_NULL_AREA,
                             *b.compact);
    }
    if (b.cfg.walkableRadius > 0 && !rcErodeWalkableArea(&b.context, b.cfg.walkableRadius, *b.compact)) {
        return b.recastFailed("keep the agent radius clear");
    }
    return true;
}

// Splits the floor into regions by watershed over the distance to its edges: islands under minRegionArea
// cells are dropped, regions under mergeRegionArea cells join a neighbour. One tile, so no border.
bool partitionRegions(Build& b) {
    if (!rcBuildDistanceField(&b.context, *b.compact)) {
        return b.recastFailed("build the distance field");
    }
    if (!rcBuildRegions(&b.context, *b.compact, 0, b.cfg.minRegionArea, b.cfg.mergeRegionArea)) {
        return b.recastFailed("build the regions");
    }
    return true;
}

// Traces each region's outline, simplified to stray at most maxSimplificationError cells, with border
// edges no longer than maxEdgeLen cells.
bool traceContours(Build& b) {
    b.contours.reset(rcAllocContourSet());
    if (!b.contours || !rcBuildContours(&b.context, *b.compact, b.cfg.maxSimplificationError,
                                        b.cfg.maxEdgeLen, *b.contours)) {
        return b.recastFailed("trace the contours");
    }
    if (b.contours->nconts == 0) {
        return b.fail("no walkable area is left once the agent radius is kept clear");
    }
    return true;
}

// Convex polygons of at most maxVertsPerPoly corners from the outlines; at most MaxVertices corners in
// all, as Detour indexes them with 16 bits.
bool buildPolygons(Build& b) {
    b.polygons.reset(rcAllocPolyMesh());
    if (!b.polygons || !rcBuildPolyMesh(&b.context, *b.contours, b.cfg.maxVertsPerPoly, *b.polygons)) {
        return b.recastFailed("build the polygons");
    }
    if (b.polygons->npolys == 0) {
        return b.fail("no walkable area is left once the agent radius is kept clear");
    }
    if (b.polygons->nverts > MaxVertices) {
        return b.fail(fmt::format("{} polygon vertices, more than one mesh holds; use a larger cell size",
                                  b.polygons->nverts));
    }
    return true;
}

// The height detail of each polygon, sampled every detailSampleDist metres and kept within
// detailSampleMaxError metres of the floor. Only the polygons and their detail go on to Detour.
bool buildDetail(Build& b) {
    b.detail.reset(rcAllocPolyMeshDetail());
    if (!b.detail || !rcBuildPolyMeshDetail(&b.context, *b.polygons, *b.compact, b.cfg.detailSampleDist,
                                            b.cfg.detailSampleMaxError, *b.detail)) {
        return b.recastFailed("build the height detail");
    }
    b.compact.reset();
    b.contours.reset();
    return true;
}

// Lays the polygons out as one Detour tile, with a bounding-volume tree for the queries; the agent sizes
// go in as metres.
NavMeshBuildResult layOutTile(Build& b) {
    rcPolyMesh& polyMesh = *b.polygons;
    for (int i = 0; i < polyMesh.npolys; ++i) {
        polyMesh.flags[i] = polyMesh.areas[i] == RC_WALKABLE_AREA ? WalkableFlag : 0;
    }
    dtNavMeshCreateParams params{};
    params.verts = polyMesh.verts;
    params.vertCount = polyMesh.nverts;
    params.polys = polyMesh.polys;
    params.polyAreas = polyMesh.areas;
    params.polyFlags = polyMesh.flags;
    params.polyCount = polyMesh.npolys;
    params.nvp = polyMesh.nvp;
    params.detailMeshes = b.detail->meshes;
    params.detailVerts = b.detail->verts;
    params.detailVertsCount = b.detail->nverts;
    params.detailTris = b.detail->tris;
    params.detailTriCount = b.detail->ntris;
    params.walkableHeight = b.settings.agentHeight;
    params.walkableRadius = b.settings.agentRadius;
    params.walkableClimb = b.settings.maxClimb;
    rcVcopy(params.bmin, polyMesh.bmin);
    rcVcopy(params.bmax, polyMesh.bmax);
    params.cs = b.cfg.cs;
    params.ch = b.cfg.ch;
    params.buildBvTree = true;
    unsigned char* data = nullptr;
    int size = 0;
    if (!dtCreateNavMeshData(&params, &data, &size) || data == nullptr || size <= 0) {
        dtFree(data);
        return failure("Detour could not lay out the mesh");
    }
    NavMeshBuildResult result;
    result.data = NavMeshBlob::adopt(data, static_cast<std::size_t>(size));
    result.polygons = polyMesh.npolys;
    return result;
}

}  // namespace

NavMeshBuildResult buildNavMesh(const NavMeshInput& input, const NavMeshBuildSettings& settings) {
    if (std::string problem = inputProblem(input); !problem.empty()) {
        return failure(std::move(problem));
    }
    Build build(input, settings);
    const bool built = placeGrid(build) && rasterise(build) && filterSpans(build) &&
                       compactHeightfield(build) && cutObstaclesAndErode(build) && partitionRegions(build) &&
                       traceContours(build) && buildPolygons(build) && buildDetail(build);
    return built ? layOutTile(build) : failure(std::move(build.problem));
}

}  // namespace salvo
