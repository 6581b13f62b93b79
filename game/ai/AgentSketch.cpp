/*
 * Takes a snapshot of a running level as plain values, to be drawn from above. sketchAgents runs
 * the whole pass: it gathers the scenery, asks the navigation mesh for its polygons and for one
 * path query shared by the agents, sketches the enabled agents and the player, and measures the
 * bounds last, since they depend on what was gathered before. A missing mesh or player leaves its
 * part of the sketch empty and the rest goes on.
 */
#include "game/ai/AgentSketch.h"

#include <DetourNavMeshQuery.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <memory>
#include <numbers>

#include "engine/navigation/NavMesh.h"
#include "engine/navigation/NavMeshAgent.h"
#include "engine/navigation/NavigationSystem.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/Collider.h"
#include "engine/physics/MeshCollider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/scene/EngineContext.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/World.h"
#include "game/ai/AI.h"
#include "game/camera/CameraControl.h"
#include "kits/npc/WaypointGroup.h"
#include "kits/player/FPSWalker.h"

namespace salvo {

namespace {

// The perception pass's rear blind zone starts below this dot product of facing and sight direction.
constexpr float BlindZoneDot = -0.45f;
// How far around an agent's position and destination the mesh is searched for them, metres.
const Vector3 PlacementExtents{2.f, 4.f, 2.f};
// Corners of one drawn path at most; a path across the largest level has far fewer.
constexpr int MaxCorners = 256;
// Triangles seen from above thinner than this (square metres) are edge on.
constexpr float FlatArea = 1e-4f;

// Twice the signed area of the triangle o, a, b on the ground plane: positive for a left turn with
// x right and z up, zero when the three are in line. For o (0, 0), a (1, 0), b (0, 1) it is 1.
float cross2(Vector3 o, Vector3 a, Vector3 b) {
    return (a.x - o.x) * (b.z - o.z) - (a.z - o.z) * (b.x - o.x);
}

// The convex hull on the ground plane, counter-clockwise seen from above with x right and z up; y of every
// corner is `height`.
std::vector<Vector3> hullFromAbove(std::vector<Vector3> points, float height) {
    std::sort(points.begin(), points.end(),
              [](Vector3 a, Vector3 b) { return a.x < b.x || (a.x == b.x && a.z < b.z); });
    if (points.size() < 3) {
        return points;
    }
    // Andrew's monotone chain: a sweep over the sorted points builds the lower edge, a second
    // sweep back builds the upper one, hence room for twice the points. Popping at zero as well as
    // below drops duplicates and points inside a straight edge.
    std::vector<Vector3> hull(2 * points.size());
    std::size_t k = 0;
    for (const Vector3& p : points) {
        while (k >= 2 && cross2(hull[k - 2], hull[k - 1], p) <= 0.f) {
            --k;
        }
        hull[k++] = p;
    }
    // The last sorted point already ends the lower edge, so the way back starts one before it;
    // `lower` keeps the loop from popping corners of the finished lower edge.
    for (std::size_t i = points.size() - 1, lower = k + 1; i-- > 0;) {
        while (k >= lower && cross2(hull[k - 2], hull[k - 1], points[i]) <= 0.f) {
            --k;
        }
        hull[k++] = points[i];
    }
    // The way back ends on the first point again, so that repeat is cut off: a unit square
    // finishes with k at 5 and keeps 4 corners.
    hull.resize(k - 1);
    for (Vector3& corner : hull) {
        corner.y = height;
    }
    return hull;
}

// Flattens a direction to unit length on the ground. One pointing straight up or down has no
// heading left, so the world's forward replaces it.
Vector3 horizontal(Vector3 v) {
    const Vector3 flat{v.x, 0.f, v.z};
    return flat.magnitude() > 0.f ? flat.normalized() : Vector3::forward();
}

// The shape's points in the world: a box's eight corners, a mesh's vertices.
std::vector<Vector3> worldPoints(const Collider& collider, const ColliderShape& shape) {
    const Transform& t = collider.transform();
    std::vector<Vector3> points;
    auto place = [&](Vector3 local) { return t.position() + t.rotation() * (shape.center + local); };
    if (shape.kind == ShapeKind::Box) {
        // The three bits of i choose the signs on x, y and z, which gives each corner once: i = 5
        // (binary 101) is +x, -y, +z.
        for (int i = 0; i < 8; ++i) {
            const Vector3 h = shape.halfExtents;
            points.push_back(
                place({(i & 1) != 0 ? h.x : -h.x, (i & 2) != 0 ? h.y : -h.y, (i & 4) != 0 ? h.z : -h.z}));
        }
    } else if (const auto* mesh = dynamic_cast<const MeshCollider*>(&collider)) {
        // One world point per vertex, in the mesh's order: sketchCollider looks triangle corners
        // up in this list by vertex index.
        for (const Vector3& v : mesh->vertices()) {
            points.push_back(place(Vector3::scale(v, shape.scale)));
        }
    }
    return points;
}

std::optional<SketchCollider> sketchCollider(const Collider& collider) {
    const ColliderShape shape = collider.shape(collider.transform().lossyScale());
    if (shape.kind != ShapeKind::Box && shape.kind != ShapeKind::Mesh) {
        return std::nullopt;
    }
    const std::vector<Vector3> points = worldPoints(collider, shape);
    if (points.empty()) {
        return std::nullopt;
    }
    SketchCollider sketch;
    sketch.object = collider.gameObject().name();
    sketch.bottom = sketch.top = points.front().y;
    for (const Vector3& p : points) {
        sketch.bottom = std::min(sketch.bottom, p.y);
        sketch.top = std::max(sketch.top, p.y);
    }
    const std::vector<Vector3> hull = hullFromAbove(points, sketch.top);
    const auto* mesh = dynamic_cast<const MeshCollider*>(&collider);
    if (mesh != nullptr) {
        const List<int>& triangles = mesh->triangles();
        for (std::size_t i = 0; i + 2 < triangles.size(); i += 3) {
            std::vector<Vector3> face;
            for (std::size_t j = 0; j < 3; ++j) {
                const int index = triangles[i + j];
                if (index >= 0 && static_cast<std::size_t>(index) < points.size()) {
                    face.push_back(points[static_cast<std::size_t>(index)]);
                }
            }
            // cross2 gives twice the area, so the limit is doubled too. The sign is ignored, so
            // triangles facing down are drawn as well.
            if (face.size() == 3 && std::abs(cross2(face[0], face[1], face[2])) > 2.f * FlatArea) {
                sketch.outlines.push_back(std::move(face));
            }
        }
    }
    // A box arrives here without outlines, and so does a mesh whose triangles are all edge on,
    // such as an upright quad; the hull serves for both.
    if (sketch.outlines.empty()) {
        sketch.outlines.push_back(hull);
    }
    // The smaller width of the footprint: of the box itself (turned or not), of a mesh's footprint's box
    // on the world axes.
    float smallerWidth = 0.f;
    if (shape.kind == ShapeKind::Box) {
        const Vector3 s = Vector3::scale(shape.halfExtents, {2.f, 2.f, 2.f});
        smallerWidth = std::min(s.x, s.z);
    } else {
        float minX = hull.front().x, maxX = minX, minZ = hull.front().z, maxZ = minZ;
        for (const Vector3& p : hull) {
            minX = std::min(minX, p.x);
            maxX = std::max(maxX, p.x);
            minZ = std::min(minZ, p.z);
            maxZ = std::max(maxZ, p.z);
        }
        smallerWidth = std::min(maxX - minX, maxZ - minZ);
    }
    // Taller than a quarter of its smaller width makes it a wall. A floor 10 m by 10 m and 0.2 m
    // thick stays under its limit of 2.5 m; a panel 4 m long, 0.2 m thick and 3 m high is far
    // above its 0.05 m.
    sketch.wall = sketch.top - sketch.bottom > 0.25f * smallerWidth;
    return sketch;
}

std::vector<std::vector<Vector3>> meshPolygons(const dtNavMesh& mesh) {
    std::vector<std::vector<Vector3>> polygons;
    for (int i = 0; i < mesh.getMaxTiles(); ++i) {
        const dtMeshTile* tile = mesh.getTile(i);
        if (tile == nullptr || tile->header == nullptr) {
            continue;
        }
        for (int p = 0; p < tile->header->polyCount; ++p) {
            const dtPoly& poly = tile->polys[p];
            // Detour stores off-mesh connections as polygons too, but they have just two end
            // points and no area to draw.
            if (poly.getType() != DT_POLYTYPE_GROUND) {
                continue;
            }
            std::vector<Vector3> corners;
            for (int v = 0; v < poly.vertCount; ++v) {
                const float* at = &tile->verts[static_cast<std::size_t>(poly.verts[v]) * 3];
                corners.push_back({at[0], at[1], at[2]});
            }
            polygons.push_back(std::move(corners));
        }
    }
    return polygons;
}

struct QueryFree {
    void operator()(dtNavMeshQuery* query) const { dtFreeNavMeshQuery(query); }
};
using NavQuery = std::unique_ptr<dtNavMeshQuery, QueryFree>;

// Returns an empty pointer on failure, and sketchAgent then leaves the paths out. The query keeps
// a pointer to the mesh and must not outlive it.
NavQuery makeQuery(NavMesh& mesh) {
    NavQuery query(dtAllocNavMeshQuery());
    if (!query || dtStatusFailed(query->init(&mesh.detour(), NavMesh::SearchNodes))) {
        return {};
    }
    return query;
}

// The straightened path from the agent's place to its destination: the corners it steers by.
std::vector<Vector3> pathCorners(NavMesh& mesh, const dtNavMeshQuery& query, const NavMeshAgent& agent) {
    std::vector<Vector3> corners;
    const std::optional<NavPoint> from = mesh.nearest(agent.transform().position(), PlacementExtents);
    const std::optional<NavPoint> to = mesh.nearest(agent.destination(), PlacementExtents);
    if (!from || !to) {
        return corners;
    }
    const std::optional<NavPath> path = mesh.findPath(*from, *to);
    if (!path || path->polygons.empty()) {
        return corners;
    }
    std::array<float, MaxCorners * 3> points{};
    std::array<unsigned char, MaxCorners> flags{};
    std::array<dtPolyRef, MaxCorners> refs{};
    int count = 0;
    const std::array<float, 3> start{from->position.x, from->position.y, from->position.z};
    const std::array<float, 3> end{path->end.x, path->end.y, path->end.z};
    // Pulls the polygon corridor taut into corners. Detour still reports success for a path with
    // more than MaxCorners of them, so such a path is cut off at 256 and not dropped.
    if (dtStatusFailed(query.findStraightPath(start.data(), end.data(), path->polygons.data(),
                                              static_cast<int>(path->polygons.size()), points.data(),
                                              flags.data(), refs.data(), &count, MaxCorners))) {
        return corners;
    }
    for (int i = 0; i < count; ++i) {
        corners.push_back({points[i * 3], points[i * 3 + 1], points[i * 3 + 2]});
    }
    return corners;
}

// Seen wins over blocked. Blocked means more than a wall in the way: CanSeeTarget also sets
// sightBlocked when the target is out of range or in the rear blind zone. Untested is a target
// with neither flag set.
SightState sightOf(const AI& ai) {
    if (!ai.target) {
        return SightState::NoTarget;
    }
    if (ai.targetVisible) {
        return SightState::Seen;
    }
    return ai.sightBlocked ? SightState::Blocked : SightState::Untested;
}

SketchAgent sketchAgent(const AI& ai, NavMesh* mesh, const dtNavMeshQuery* query) {
    const Transform& t = ai.transform();
    SketchAgent sketch;
    sketch.name = ai.gameObject().name();
    sketch.faction = ai.factionNum;
    sketch.position = t.position();
    sketch.forward = horizontal(t.forward());
    sketch.eye = sketch.position + ai.upVec * ai.eyeHeight;
    sketch.sight = sightOf(ai);
    if (ai.target) {
        sketch.target = ai.target->name();
        // targetPos is the point the perception pass aimed at, so it belongs to the verdict shown.
        // Without a verdict it may be stale or not yet set, and the aim is worked out afresh with
        // CanSeeTarget's formula.
        sketch.lookedAt =
            sketch.sight == SightState::Untested
                ? ai.target->transform().position() + ai.target->transform().up() * ai.targetEyeHeight
                : ai.targetPos;
    }
    sketch.playerIsBehind = ai.playerIsBehind;
    // Turns the limit from an angle off the facing into one off the back: acos(-0.45) is about
    // 116.7 degrees, which leaves about 63.3 to either side of straight behind. BlindZoneDot has
    // to match the one in AIPerception.cpp, or the drawn zone differs from the tested one.
    sketch.blindZoneHalfAngle =
        static_cast<float>(180.0 - std::acos(static_cast<double>(BlindZoneDot)) * 180.0 / std::numbers::pi);
    sketch.listenRange = ai.listenRange;
    sketch.attackRange = ai.attackRangeAmt;
    sketch.shootRange = ai.shootRange;
    const Ref<NavMeshAgent> agent = ai.navigationAgent();
    if (agent && mesh != nullptr && query != nullptr && agent->hasPath()) {
        sketch.pathCorners = pathCorners(*mesh, *query, *agent);
    }
    if (ai.waypointGroup) {
        for (const ObjectRef& waypoint : ai.waypointGroup->wayPoints) {
            if (!waypoint) {
                continue;
            }
            if (waypoint == ai.curWayPoint) {
                // Counted in the sketched route, where empty entries are left out: with waypoints
                // A, empty, C and C current this gives 1, not 2. It must be read before the push
                // below.
                sketch.currentWaypoint = static_cast<int>(sketch.route.size());
            }
            sketch.route.push_back(waypoint->transform().position());
        }
    }
    return sketch;
}

std::optional<SketchPlayer> sketchPlayer(const World& world) {
    const Ref<CameraControl> camera = world.findObjectOfType<CameraControl>();
    if (!camera || !camera->playerObj) {
        return std::nullopt;
    }
    const Transform& t = camera->playerObj->transform();
    SketchPlayer player;
    player.position = t.position();
    player.forward = horizontal(t.forward());
    if (const Ref<FPSWalker> walker = camera->playerObj->getComponent<FPSWalker>()) {
        player.leanAmount = walker->leanAmount;
        if (walker->leanPoint) {
            player.hasLeanPoint = true;
            player.leanPoint = walker->leanPoint->transform().position();
        }
    }
    return player;
}

// The first point sets both corners; growing from a zero box would pull the world origin into the
// bounds. `first` is shared by the calls of one measure pass.
void widen(AgentSketch& sketch, Vector3 p, bool& first) {
    if (first) {
        sketch.boundsMin = sketch.boundsMax = p;
        first = false;
        return;
    }
    sketch.boundsMin = {std::min(sketch.boundsMin.x, p.x), std::min(sketch.boundsMin.y, p.y),
                        std::min(sketch.boundsMin.z, p.z)};
    sketch.boundsMax = {std::max(sketch.boundsMax.x, p.x), std::max(sketch.boundsMax.y, p.y),
                        std::max(sketch.boundsMax.z, p.z)};
}

// Path corners and ranges do not count here. With nothing to measure, the bounds stay as the
// sketch was created.
void measure(AgentSketch& sketch) {
    bool first = true;
    for (const SketchCollider& collider : sketch.colliders) {
        for (const std::vector<Vector3>& outline : collider.outlines) {
            for (const Vector3& p : outline) {
                widen(sketch, p, first);
            }
        }
    }
    for (const std::vector<Vector3>& polygon : sketch.navPolygons) {
        for (const Vector3& p : polygon) {
            widen(sketch, p, first);
        }
    }
    for (const SketchAgent& agent : sketch.agents) {
        widen(sketch, agent.position, first);
        for (const Vector3& p : agent.route) {
            widen(sketch, p, first);
        }
    }
    if (sketch.player) {
        widen(sketch, sketch.player->position, first);
    }
}

}  // namespace

AgentSketch sketchAgents(EngineContext& engine, SketchParts parts) {
    AgentSketch sketch;
    const World& world = engine.world();
    for (const Ref<Collider>& collider :
         parts.level ? world.findObjectsOfType<Collider>() : List<Ref<Collider>>()) {
        // Scenery only: what moves with a body (an agent's body parts under its kinematic body) is not.
        if (!collider->enabled() || collider->isTrigger() ||
            collider->gameObject().getComponentInParent<Rigidbody>()) {
            continue;
        }
        if (std::optional<SketchCollider> drawn = sketchCollider(*collider)) {
            sketch.colliders.push_back(std::move(*drawn));
        }
    }
    NavMesh* mesh = nullptr;
    if (NavigationSystem* navigation = engine.system<NavigationSystem>()) {
        mesh = navigation->mesh();
    }
    // Declared out here so that it lives through the agent loop; left empty, it gives agents
    // without path corners.
    NavQuery query;
    if (mesh != nullptr && parts.level) {
        sketch.navPolygons = meshPolygons(mesh->detour());
    }
    if (mesh != nullptr && parts.paths) {
        query = makeQuery(*mesh);
    }
    for (const Ref<AI>& ai : world.findObjectsOfType<AI>()) {
        if (ai->enabled()) {
            sketch.agents.push_back(sketchAgent(*ai, mesh, query.get()));
        }
    }
    sketch.player = sketchPlayer(world);
    measure(sketch);
    return sketch;
}

}  // namespace salvo
