#pragma once
// What the agents know and do, gathered from a running world for debug views (the top-down picture of
// `salvo picture` and the window's overlay): the level's static walls and floors, the navigation mesh,
// each agent with its senses, its sight line as its last perception pass found it, its path and its
// patrol route, and the player. A plain copy: it holds no references into the world and goes stale as the
// world runs on.
//
// Positions are world metres; the views draw x and z and use y only to tell walls from floors.

#include <optional>
#include <string>
#include <vector>

#include "engine/math/Vector3.h"

namespace salvo {

class EngineContext;

// A static box or mesh collider seen from above.
struct SketchCollider {
    std::string object;
    // Outlines on the ground plane (y is the shape's top): one for a box, one for each triangle of a
    // mesh that is not seen edge on from above (or the mesh's hull when all are).
    std::vector<std::vector<Vector3>> outlines;
    float bottom = 0.f;  // metres, the lowest and highest points of the shape
    float top = 0.f;
    // A floor is flat: its height is at most a quarter of its smaller width. Everything else stands in the
    // way (walls, crates).
    bool wall = false;
};

// How an agent's last perception pass ended for its current target.
enum class SightState {
    NoTarget,  // no target to look at
    Seen,      // the pass's ray reached the target
    Blocked,   // blocked by something, out of range, or in the rear blind zone
    Untested,  // a target, but no pass has cast the ray for it (none yet, or the pass heard the player)
};

struct SketchAgent {
    std::string name;
    int faction = 0;
    Vector3 position;
    Vector3 forward;  // the agent's facing, horizontal, unit length
    Vector3 eye;      // where its sight ray starts

    // The target and the line of the last pass (eye to the point looked at).
    std::string target;  // the target object's name; empty without one
    SightState sight = SightState::NoTarget;
    Vector3 lookedAt;  // the pass's targetPos; the target's looked-at point now when untested
    bool playerIsBehind = false;

    // The rear blind zone: the directions more than blindZoneHalfAngle degrees from the facing's reverse
    // are in front. Its reach is the sight's, attackRangeAmt.
    float blindZoneHalfAngle = 0.f;
    float listenRange = 0.f;
    float attackRange = 0.f;  // the effective engagement (and sight) range, attackRangeAmt
    float shootRange = 0.f;

    // The path it walks now, from where it stands to its destination, corner by corner; empty when it has
    // none.
    std::vector<Vector3> pathCorners;
    // Its patrol route, in the group's order, and the waypoint it heads for (-1: none of them).
    std::vector<Vector3> route;
    int currentWaypoint = -1;
};

struct SketchPlayer {
    Vector3 position;
    Vector3 forward;  // horizontal, unit length
    bool hasLeanPoint = false;
    Vector3 leanPoint;
    float leanAmount = 0.f;  // -1 full left .. 1 full right
};

struct AgentSketch {
    std::vector<SketchCollider> colliders;
    // The navigation mesh's polygons, corners in order; empty without a mesh.
    std::vector<std::vector<Vector3>> navPolygons;
    std::vector<SketchAgent> agents;
    std::optional<SketchPlayer> player;

    // The smallest box around everything in the sketch; zero when it is empty.
    Vector3 boundsMin;
    Vector3 boundsMax;
    bool empty() const { return colliders.empty() && navPolygons.empty() && agents.empty() && !player; }
};

// What to gather besides the agents and the player; a view drawn every frame that needs neither leaves
// them out (the mesh's polygons are copied and each path searched again on every call).
struct SketchParts {
    bool level = true;  // the static colliders and the navigation mesh's polygons
    bool paths = true;  // each agent's path corners
};

// The sketch of the engine's world as it stands: every active, enabled AI agent, in creation order.
AgentSketch sketchAgents(EngineContext& engine, SketchParts parts = {});

}  // namespace salvo
