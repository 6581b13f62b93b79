#include "engine/navigation/NavMeshBuilder.h"

#include <cmath>
#include <cstdarg>
#include <cstdint>
#include <memory>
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

}  // namespace

NavMeshBuildResult buildNavMesh(const NavMeshInput& input, const NavMeshBuildSettings& s) {
    if (std::string problem = inputProblem(input); !problem.empty()) {
        return failure(std::move(problem));
    }
    RecastErrors context;
    const auto recastFailed = [&](std::string_view step) {
        return failure(context.first().empty()
                           ? fmt::format("Recast could not {}", step)
                           : fmt::format("Recast could not {}: {}", step, context.first()));
    };

    rcConfig cfg{};
    cfg.cs = s.cellSize;
    cfg.ch = s.cellHeight;
    cfg.walkableSlopeAngle = s.maxSlope;
    cfg.walkableHeight = static_cast<int>(std::ceil(s.agentHeight / cfg.ch));
    cfg.walkableClimb = static_cast<int>(std::floor(s.maxClimb / cfg.ch));
    cfg.walkableRadius = static_cast<int>(std::ceil(s.agentRadius / cfg.cs));
    cfg.maxEdgeLen = static_cast<int>(s.maxEdgeLength / cfg.cs);
    cfg.maxSimplificationError = s.maxEdgeError;
    cfg.minRegionArea = s.minRegionSize * s.minRegionSize;
    cfg.mergeRegionArea = s.mergeRegionSize * s.mergeRegionSize;
    cfg.maxVertsPerPoly = DT_VERTS_PER_POLYGON;
    cfg.detailSampleDist = s.detailSampleDistance < 0.9f ? 0.f : cfg.cs * s.detailSampleDistance;
    cfg.detailSampleMaxError = cfg.ch * s.detailSampleMaxError;

    const float* verts = input.vertices.data();
    const int nverts = input.vertexCount();
    const int ntris = input.triangleCount();
    rcCalcBounds(verts, nverts, cfg.bmin, cfg.bmax);
    // A floor exactly one cell wide would sample to nothing; a cell of margin keeps its edges.
    cfg.bmin[0] -= cfg.cs;
    cfg.bmin[2] -= cfg.cs;
    cfg.bmax[0] += cfg.cs;
    cfg.bmax[2] += cfg.cs;
    const double cellsX = std::ceil((double(cfg.bmax[0]) - cfg.bmin[0]) / cfg.cs);
    const double cellsZ = std::ceil((double(cfg.bmax[2]) - cfg.bmin[2]) / cfg.cs);
    if (!(cellsX * cellsZ <= double(MaxCells))) {
        return failure(
            fmt::format("the level spans {:.0f} x {:.0f} cells, more than {}; use a larger cell size", cellsX,
                        cellsZ, MaxCells));
    }
    rcCalcGridSize(cfg.bmin, cfg.bmax, cfg.cs, &cfg.width, &cfg.height);
    if (cfg.width <= 0 || cfg.height <= 0) {
        return failure("the level has no extent");
    }

    Heightfield solid(rcAllocHeightfield());
    if (!solid ||
        !rcCreateHeightfield(&context, *solid, cfg.width, cfg.height, cfg.bmin, cfg.bmax, cfg.cs, cfg.ch)) {
        return recastFailed("make the height field");
    }
    std::vector<unsigned char> areas(static_cast<std::size_t>(ntris), RC_NULL_AREA);
    rcMarkWalkableTriangles(&context, cfg.walkableSlopeAngle, verts, nverts, input.triangles.data(), ntris,
                            areas.data());
    for (int i = 0; i < ntris; ++i) {
        if (input.blocked[static_cast<std::size_t>(i)] != 0) {
            areas[static_cast<std::size_t>(i)] = RC_NULL_AREA;
        }
    }
    if (!rcRasterizeTriangles(&context, verts, nverts, input.triangles.data(), areas.data(), ntris, *solid,
                              cfg.walkableClimb)) {
        return recastFailed("sample the triangles");
    }
    rcFilterLowHangingWalkableObstacles(&context, cfg.walkableClimb, *solid);
    rcFilterLedgeSpans(&context, cfg.walkableHeight, cfg.walkableClimb, *solid);
    rcFilterWalkableLowHeightSpans(&context, cfg.walkableHeight, *solid);

    CompactHeightfield chf(rcAllocCompactHeightfield());
    if (!chf || !rcBuildCompactHeightfield(&context, cfg.walkableHeight, cfg.walkableClimb, *solid, *chf)) {
        return recastFailed("compact the height field");
    }
    solid.reset();
    // Cut before eroding, so the agent radius is kept clear around obstacles as around walls. Low
    // obstacles that the climb filter made walkable again are cut too.
    for (const ObstacleFootprint& o : input.obstacles) {
        rcMarkConvexPolyArea(&context, o.outline.data(), static_cast<int>(o.outline.size() / 3),
                             o.minY - s.maxClimb, o.maxY + s.maxClimb, RC_NULL_AREA, *chf);
    }
    if (cfg.walkableRadius > 0 && !rcErodeWalkableArea(&context, cfg.walkableRadius, *chf)) {
        return recastFailed("keep the agent radius clear");
    }
    if (!rcBuildDistanceField(&context, *chf)) {
        return recastFailed("build the distance field");
    }
    if (!rcBuildRegions(&context, *chf, 0, cfg.minRegionArea, cfg.mergeRegionArea)) {
        return recastFailed("build the regions");
    }
    ContourSet contours(rcAllocContourSet());
    if (!contours ||
        !rcBuildContours(&context, *chf, cfg.maxSimplificationError, cfg.maxEdgeLen, *contours)) {
        return recastFailed("trace the contours");
    }
    if (contours->nconts == 0) {
        return failure("no walkable area is left once the agent radius is kept clear");
    }
    PolyMesh polyMesh(rcAllocPolyMesh());
    if (!polyMesh || !rcBuildPolyMesh(&context, *contours, cfg.maxVertsPerPoly, *polyMesh)) {
        return recastFailed("build the polygons");
    }
    if (polyMesh->npolys == 0) {
        return failure("no walkable area is left once the agent radius is kept clear");
    }
    if (polyMesh->nverts > MaxVertices) {
        return failure(fmt::format("{} polygon vertices, more than one mesh holds; use a larger cell size",
                                   polyMesh->nverts));
    }
    PolyMeshDetail detail(rcAllocPolyMeshDetail());
    if (!detail || !rcBuildPolyMeshDetail(&context, *polyMesh, *chf, cfg.detailSampleDist,
                                          cfg.detailSampleMaxError, *detail)) {
        return recastFailed("build the height detail");
    }
    chf.reset();
    contours.reset();

    for (int i = 0; i < polyMesh->npolys; ++i) {
        polyMesh->flags[i] = polyMesh->areas[i] == RC_WALKABLE_AREA ? WalkableFlag : 0;
    }
    dtNavMeshCreateParams params{};
    params.verts = polyMesh->verts;
    params.vertCount = polyMesh->nverts;
    params.polys = polyMesh->polys;
    params.polyAreas = polyMesh->areas;
    params.polyFlags = polyMesh->flags;
    params.polyCount = polyMesh->npolys;
    params.nvp = polyMesh->nvp;
    params.detailMeshes = detail->meshes;
    params.detailVerts = detail->verts;
    params.detailVertsCount = detail->nverts;
    params.detailTris = detail->tris;
    params.detailTriCount = detail->ntris;
    params.walkableHeight = s.agentHeight;
    params.walkableRadius = s.agentRadius;
    params.walkableClimb = s.maxClimb;
    rcVcopy(params.bmin, polyMesh->bmin);
    rcVcopy(params.bmax, polyMesh->bmax);
    params.cs = cfg.cs;
    params.ch = cfg.ch;
    params.buildBvTree = true;
    unsigned char* data = nullptr;
    int size = 0;
    if (!dtCreateNavMeshData(&params, &data, &size) || data == nullptr || size <= 0) {
        dtFree(data);
        return failure("Detour could not lay out the mesh");
    }
    NavMeshBuildResult result;
    result.data = NavMeshBlob::adopt(data, static_cast<std::size_t>(size));
    result.polygons = polyMesh->npolys;
    return result;
}

}  // namespace salvo
