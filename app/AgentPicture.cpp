/*
 * Draws a sketch of a level and its agents seen from above, dropping the height of each point and
 * handing the shapes to one TopDownPicture. The work goes in layers over the whole scene, not
 * agent by agent: the level, then the agents' ranges, their ways, their sight lines, their bodies,
 * and the player last. Later shapes lie over earlier ones, so the order of the loops in
 * drawAgentSketch decides what stays visible. The helpers keep no state of their own and share
 * only the picture passed to them.
 */
#include "app/AgentPicture.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

namespace salvo {

namespace {

constexpr double Margin = 1.0;        // metres around the sketch's bounds
constexpr double BodyRadius = 0.4;    // metres, as the templates' capsules
constexpr double FacingLength = 1.6;  // metres
constexpr double CornerRadius = 0.15;
constexpr double WaypointRadius = 0.3;
// The blind zone reaches as far as the agent sees (its attack range circle): drawn that far, the wedges of a
// few agents would grey the whole level, so they show their angle to this reach only.
constexpr double BlindZoneReach = 5.0;

// Alpha 0 switches a part of a shape off: as a fill it leaves a waypoint ring hollow, as a stroke
// it leaves a path corner without an edge.
constexpr Rgba None{0.0, 0.0, 0.0, 0.0};
constexpr Rgba Ink{0.1, 0.1, 0.1, 1.0};
constexpr Rgba FloorFill{0.92, 0.92, 0.89, 1.0};
constexpr Rgba FloorEdge{0.72, 0.72, 0.68, 1.0};
constexpr Rgba WallFill{0.33, 0.33, 0.36, 1.0};
constexpr Rgba MeshFill{0.55, 0.75, 1.0, 0.30};
constexpr Rgba MeshEdge{0.35, 0.55, 0.90, 0.70};
constexpr Rgba BlindFill{0.45, 0.45, 0.50, 0.25};
constexpr Rgba BlindEdge{0.45, 0.45, 0.50, 0.45};
constexpr Rgba Hearing{0.20, 0.40, 0.90, 0.55};
constexpr Rgba Attack{0.95, 0.55, 0.10, 0.70};
constexpr Rgba PathLine{0.55, 0.20, 0.75, 1.0};
constexpr Rgba RouteLine{0.05, 0.55, 0.55, 0.9};
constexpr Rgba Seen{0.10, 0.70, 0.20, 1.0};
constexpr Rgba Blocked{0.85, 0.10, 0.10, 1.0};
constexpr Rgba Untested{0.55, 0.55, 0.55, 1.0};
constexpr Rgba PlayerFill{0.15, 0.35, 0.95, 1.0};
constexpr Rgba LeanMark{1.0, 0.55, 0.0, 1.0};

// World x and z become the plan's x and z, and the height y is dropped: points straight above one
// another land on the same spot.
PlanPoint ground(Vector3 v) {
    return {v.x, v.z};
}

std::vector<PlanPoint> ground(const std::vector<Vector3>& points) {
    std::vector<PlanPoint> out;
    out.reserve(points.size());
    for (const Vector3& p : points) {
        out.push_back(ground(p));
    }
    return out;
}

// Factions 1 to 3 have colours of their own; other numbers, 0 and negative ones included, come out
// grey, so such an agent is still drawn.
Rgba factionColour(int faction) {
    switch (faction) {
        case 1:
            return {0.20, 0.65, 0.95, 1.0};
        case 2:
            return {0.80, 0.25, 0.20, 1.0};
        case 3:
            return {0.60, 0.25, 0.70, 1.0};
        default:
            return {0.6, 0.6, 0.6, 1.0};
    }
}

// The direction's angle on the picture's ground plane, radians counter-clockwise from +x (z up).
double planAngle(Vector3 direction) {
    // z goes first, as atan2 takes the vertical part first: (1, 0, 0) gives 0 and (0, 0, 1) gives
    // pi / 2. The length of the direction does not matter.
    return std::atan2(static_cast<double>(direction.z), direction.x);
}

// The colliders are gone through twice so that walls come after both the floors and the mesh. In a
// single pass, a floor later in the list would cover a wall before it.
void drawLevel(TopDownPicture& picture, const AgentSketch& sketch) {
    for (const SketchCollider& collider : sketch.colliders) {
        if (collider.wall) {
            continue;
        }
        for (const std::vector<Vector3>& outline : collider.outlines) {
            picture.polygon(ground(outline), {.fill = FloorFill, .stroke = FloorEdge});
        }
    }
    for (const std::vector<Vector3>& polygon : sketch.navPolygons) {
        picture.polygon(ground(polygon), {.fill = MeshFill, .stroke = MeshEdge, .lineWidth = 0.5});
    }
    for (const SketchCollider& collider : sketch.colliders) {
        if (!collider.wall) {
            continue;
        }
        for (const std::vector<Vector3>& outline : collider.outlines) {
            picture.polygon(ground(outline), {.fill = WallFill, .stroke = Ink});
        }
    }
}

void drawSenses(TopDownPicture& picture, const SketchAgent& agent) {
    const PlanPoint at = ground(agent.position);
    // Half a turn from the facing is the middle of the blind wedge. An agent facing +z (90
    // degrees) has its back at 270, and a half angle of 30 gives a wedge from 240 to 300. The sums
    // are not wrapped back below a full turn, so the start stays below the end.
    const double behind = planAngle(agent.forward) + std::numbers::pi;
    const double half = agent.blindZoneHalfAngle * std::numbers::pi / 180.0;
    // An agent with a range of 20 m gets a 5 m wedge, one with a range of 3 m a 3 m wedge.
    picture.wedge(at, std::min<double>(agent.attackRange, BlindZoneReach), behind - half, behind + half,
                  {.fill = BlindFill, .stroke = BlindEdge});
    picture.circle(at, agent.listenRange, {.stroke = Hearing, .dashed = true});
    picture.circle(at, agent.attackRange, {.stroke = Attack, .dashed = true});
}

void drawWays(TopDownPicture& picture, const SketchAgent& agent) {
    if (!agent.route.empty()) {
        picture.polyline(ground(agent.route), {.stroke = RouteLine, .lineWidth = 1.5, .dashed = true});
        for (std::size_t i = 0; i < agent.route.size(); ++i) {
            // Compared as signed numbers: a current waypoint of -1, or one past the route's end,
            // matches no point and leaves the rings hollow.
            const bool next = static_cast<int>(i) == agent.currentWaypoint;
            picture.circle(ground(agent.route[i]), WaypointRadius,
                           {.fill = next ? RouteLine : None, .stroke = RouteLine, .lineWidth = 1.5});
        }
    }
    if (!agent.pathCorners.empty()) {
        picture.polyline(ground(agent.pathCorners), {.stroke = PathLine, .lineWidth = 2.0});
        for (const Vector3& corner : agent.pathCorners) {
            picture.circle(ground(corner), CornerRadius, {.fill = PathLine, .stroke = None});
        }
    }
}

// The eye and the point looked at are read only when there is a target. The states are handled
// without a default, so a new one needs its own case here or it draws nothing.
void drawSight(TopDownPicture& picture, const SketchAgent& agent) {
    switch (agent.sight) {
        case SightState::NoTarget:
            return;
        case SightState::Seen:
            picture.line(ground(agent.eye), ground(agent.lookedAt), {.stroke = Seen, .lineWidth = 2.0});
            return;
        case SightState::Blocked:
            picture.line(ground(agent.eye), ground(agent.lookedAt), {.stroke = Blocked, .lineWidth = 2.0});
            return;
        case SightState::Untested:
            picture.line(ground(agent.eye), ground(agent.lookedAt),
                         {.stroke = Untested, .lineWidth = 1.5, .dashed = true});
            return;
    }
}

void drawBody(TopDownPicture& picture, Vector3 position, Vector3 forward, Rgba fill,
              const std::string& name) {
    const PlanPoint at = ground(position);
    picture.circle(at, BodyRadius, {.fill = fill, .stroke = Ink});
    // The tip is set in space and then flattened: with a unit forward the arrow is 1.6 m long when
    // level, but only 0.8 m when the agent looks 60 degrees up or down.
    picture.arrow(at, ground(position + forward * static_cast<float>(FacingLength)),
                  {.stroke = Ink, .lineWidth = 1.5});
    // The name starts 0.6 m (0.4 + 0.2) off the centre on both axes, which keeps it clear of the
    // body's circle.
    picture.label({at.x + BodyRadius + 0.2, at.z + BodyRadius + 0.2}, name, Ink);
}

}  // namespace

TopDownPicture drawAgentSketch(const AgentSketch& sketch, int longSidePixels) {
    // The margin goes on both ends of each axis, so bounds of 10 by 20 m give a plan of 12 by 22
    // m, and bounds with no extent still give one of 2 by 2 m.
    const PlanBounds bounds{sketch.boundsMin.x - Margin, sketch.boundsMin.z - Margin,
                            sketch.boundsMax.x + Margin, sketch.boundsMax.z + Margin};
    TopDownPicture picture(bounds, longSidePixels);
    drawLevel(picture, sketch);
    // Ranges under everything an agent is, so that no circle hides a body or a line.
    for (const SketchAgent& agent : sketch.agents) {
        drawSenses(picture, agent);
    }
    for (const SketchAgent& agent : sketch.agents) {
        drawWays(picture, agent);
    }
    for (const SketchAgent& agent : sketch.agents) {
        drawSight(picture, agent);
    }
    for (const SketchAgent& agent : sketch.agents) {
        drawBody(picture, agent.position, agent.forward, factionColour(agent.faction), agent.name);
    }
    if (sketch.player) {
        const SketchPlayer& player = *sketch.player;
        drawBody(picture, player.position, player.forward, PlayerFill, "Player");
        // Over the body: at rest the lean point is the body's own place.
        if (player.hasLeanPoint) {
            picture.line(ground(player.position), ground(player.leanPoint),
                         {.stroke = LeanMark, .lineWidth = 1.5});
            picture.circle(ground(player.leanPoint), CornerRadius,
                           {.fill = LeanMark, .stroke = Ink, .lineWidth = 0.5});
        }
    }
    return picture;
}

}  // namespace salvo
