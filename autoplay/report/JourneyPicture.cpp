/*
 * Draws a journey as a plan seen from above, with world x to the right and z upwards. The ground
 * to show is measured from the recorded positions, then stretched upwards by a band for the title
 * and legend, whose height is fixed in pixels and so depends on the scale. Everything is painted
 * in layers, later ones over earlier ones: scenery, enemy paths, the player's path, hurts, deaths
 * and names, the start, and last the legend, which covers any scenery that reaches into its band.
 */
#include "autoplay/report/JourneyPicture.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>
#include <vector>

namespace salvo {

namespace {

using namespace journey_colours;

// Fully transparent: given as a stroke, it leaves a shape without an outline.
constexpr Rgba None{0.0, 0.0, 0.0, 0.0};
constexpr Rgba Ink{0.1, 0.1, 0.1, 1.0};
constexpr Rgba Paper{1.0, 1.0, 1.0, 1.0};
constexpr Rgba FloorFill{0.92, 0.92, 0.89, 1.0};
constexpr Rgba FloorEdge{0.72, 0.72, 0.68, 1.0};
constexpr Rgba WallFill{0.33, 0.33, 0.36, 1.0};

constexpr double Margin = 4.0;        // metres of ground around the journey
constexpr double StartRadius = 0.7;   // metres
constexpr int MarginPixels = 24;      // as TopDownPicture's default
constexpr double TitlePixels = 14.0;  // text size
constexpr double RowPixels = 18.0;    // one line of the legend
// Must equal the number of row() calls in drawLegend, or the legend outgrows its band or leaves a
// gap.
constexpr int LegendRows = 6;
// The band above the ground that holds the title and the legend.
constexpr double BandPixels = TitlePixels + (LegendRows + 0.5) * RowPixels + 10.0;

PlanPoint plan(Vector3 v) {
    return {v.x, v.z};
}

std::vector<PlanPoint> plan(const std::vector<Vector3>& points) {
    std::vector<PlanPoint> out;
    out.reserve(points.size());
    for (const Vector3& p : points) {
        out.push_back(plan(p));
    }
    return out;
}

// Starts inside out, so the first point added sets all four sides, and a box without points meets
// nothing.
struct Extent {
    PlanBounds bounds{std::numeric_limits<double>::max(), std::numeric_limits<double>::max(),
                      std::numeric_limits<double>::lowest(), std::numeric_limits<double>::lowest()};
    void add(PlanPoint p) {
        bounds.minX = std::min(bounds.minX, p.x);
        bounds.minZ = std::min(bounds.minZ, p.z);
        bounds.maxX = std::max(bounds.maxX, p.x);
        bounds.maxZ = std::max(bounds.maxZ, p.z);
    }
    // Boxes that only touch count as meeting.
    bool meets(const PlanBounds& other) const {
        return bounds.maxX >= other.minX && bounds.minX <= other.maxX && bounds.maxZ >= other.minZ &&
               bounds.minZ <= other.maxZ;
    }
};

// The ground the journey went over, with the margin around it.
PlanBounds groundOf(const LevelJourney& journey) {
    Extent extent;
    for (const Vector3& p : journey.playerPath()) {
        extent.add(plan(p));
    }
    for (const EnemyJourney& enemy : journey.enemies()) {
        for (const Vector3& p : enemy.path) {
            extent.add(plan(p));
        }
    }
    for (const PlayerHurt& hurt : journey.hurts()) {
        extent.add(plan(hurt.position));
    }
    const PlanBounds& b = extent.bounds;
    return {b.minX - Margin, b.minZ - Margin, b.maxX + Margin, b.maxZ + Margin};
}

// The ground with the band for the title and legend above it, so that the band is BandPixels tall once
// the picture is scaled: the scale is that of the wider side, unless the band makes the height the longer.
PlanBounds withBand(PlanBounds ground, int longSidePixels) {
    // The pixels left for the drawing: 1024 gives 1024 - 48 = 976.
    const double inside = longSidePixels - 2.0 * MarginPixels;
    const double spanX = std::max(ground.maxX - ground.minX, 1.0);
    const double spanZ = std::max(ground.maxZ - ground.minZ, 1.0);
    // Tried first as if the width were the longer side. Ground 40 m wide and 20 m deep gives 24.4
    // pixels a metre, so the band takes about 5.8 m; 25.8 m is less than 40 and the scale stands.
    double scale = inside / spanX;
    if (spanZ + BandPixels / scale > spanX) {
        // The height rules, so the band's pixels come off before the ground is scaled. Ground 20 m
        // wide and 40 m deep gives (976 - 141) / 40 = 20.875 pixels a metre and a band of about
        // 6.75 m; together they fill the 976 pixels. The picture must be longer than 189 pixels
        // for this scale to be positive.
        scale = (inside - BandPixels) / spanZ;
    }
    ground.maxZ += BandPixels / scale;
    return ground;
}

// The arm is measured along x and z, so an arm of 0.6 fills a box 1.2 m wide.
void cross(TopDownPicture& picture, PlanPoint at, double arm, const PlanStyle& style) {
    picture.line({at.x - arm, at.z - arm}, {at.x + arm, at.z + arm}, style);
    picture.line({at.x - arm, at.z + arm}, {at.x + arm, at.z - arm}, style);
}

constexpr PlanStyle PlayerLine{.stroke = PlayerPath, .lineWidth = 2.5};
constexpr PlanStyle EnemyLine{.stroke = EnemyPath, .lineWidth = 2.0};
constexpr PlanStyle DeathMark{.stroke = Death, .lineWidth = 3.0};
constexpr PlanStyle StartRing{.stroke = PlayerPath, .lineWidth = 3.0};
constexpr PlanStyle HurtDot{.fill = Hurt, .stroke = None};

void drawScenery(TopDownPicture& picture, const LevelJourney& journey, const PlanBounds& shown) {
    // Two passes, floors and then walls, so that no floor covers a wall whatever the order of the
    // colliders.
    for (const bool walls : {false, true}) {
        for (const SketchCollider& collider : journey.scenery()) {
            if (collider.wall != walls) {
                continue;
            }
            for (const std::vector<Vector3>& outline : collider.outlines) {
                Extent box;
                for (const Vector3& p : outline) {
                    box.add(plan(p));
                }
                // Skips the scenery of distant arenas. An outline that meets the ground shown is
                // drawn whole, even where it runs past the edge.
                if (box.meets(shown)) {
                    picture.polygon(plan(outline), walls ? PlanStyle{.fill = WallFill, .stroke = Ink}
                                                         : PlanStyle{.fill = FloorFill, .stroke = FloorEdge});
                }
            }
        }
    }
}

std::string shortName(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    // "Levels/Level 1/Soldier 1" becomes "Soldier 1"; a name without a slash stays whole.
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// The title and one line for each mark, in the band above the ground.
void drawLegend(TopDownPicture& picture, const PlanBounds& bounds, double groundTop,
                const std::string& title) {
    // Metres for one pixel. Sizes given in pixels are multiplied by it, so the legend looks the
    // same at every scale.
    const double metre = 1.0 / picture.pixelsPerMetre();
    // An opaque sheet over the whole band hides scenery drawn there, which is why the legend has
    // to come after the scenery.
    picture.polygon({{bounds.minX, groundTop},
                     {bounds.maxX, groundTop},
                     {bounds.maxX, bounds.maxZ},
                     {bounds.minX, bounds.maxZ}},
                    {.fill = Paper, .stroke = None});
    const double left = bounds.minX;
    double z = bounds.maxZ - TitlePixels * metre;
    picture.label({left, z}, title, Ink, TitlePixels);
    // Each call moves z one row down and returns the centre for that row's mark, so the order of
    // the calls is the order of the lines. After six rows the last base line is 14 + 6 * 18 = 122
    // pixels below the top, 19 above the ground.
    const auto row = [&](const std::string& text) {
        z -= RowPixels * metre;
        picture.label({left + 30.0 * metre, z}, text, Ink);
        // The mark beside the text's middle: 4 pixels above its base line.
        return PlanPoint{left + 10.0 * metre, z + 4.0 * metre};
    };
    const double glyph = 7.0 * metre;  // half the width of a legend mark
    PlanPoint at = row("the player's path");
    picture.line({at.x - glyph, at.z}, {at.x + glyph, at.z}, PlayerLine);
    at = row("where the player started");
    picture.circle(at, glyph, {.stroke = PlayerPath, .lineWidth = 2.0});
    at = row("an enemy's path");
    picture.line({at.x - glyph, at.z}, {at.x + glyph, at.z}, EnemyLine);
    at = row("where an enemy died");
    cross(picture, at, glyph * 0.7, {.stroke = Death, .lineWidth = 2.0});
    at = row("where the player was hurt (the larger, the more hit points lost)");
    picture.circle(at, glyph, HurtDot);
    at = row("walls (dark) and floors (light)");
    // Two half squares side by side, the wall on the left and the floor on the right, share one
    // row.
    picture.polygon({{at.x - glyph, at.z - glyph},
                     {at.x, at.z - glyph},
                     {at.x, at.z + glyph},
                     {at.x - glyph, at.z + glyph}},
                    {.fill = WallFill, .stroke = Ink, .lineWidth = 0.5});
    picture.polygon({{at.x, at.z - glyph},
                     {at.x + glyph, at.z - glyph},
                     {at.x + glyph, at.z + glyph},
                     {at.x, at.z + glyph}},
                    {.fill = FloorFill, .stroke = FloorEdge, .lineWidth = 0.5});
}

}  // namespace

double hurtRadius(float amount) {
    constexpr double AreaPerPoint = 0.1;  // m²
    // The root makes the area, not the radius, follow the loss: 32 points give a radius of about 1
    // m, only twice that of 8 points. A negative amount counts as zero.
    return std::sqrt(std::max(0.0, static_cast<double>(amount)) * AreaPerPoint / std::numbers::pi);
}

std::optional<TopDownPicture> drawJourney(const LevelJourney& journey, const std::string& title,
                                          int longSidePixels) {
    if (journey.empty()) {
        return std::nullopt;
    }
    const PlanBounds ground = groundOf(journey);
    const PlanBounds bounds = withBand(ground, longSidePixels);
    // Gets the same margin and long side that withBand reckoned with; with other values the band
    // would no longer be BandPixels tall.
    TopDownPicture picture(bounds, longSidePixels, MarginPixels);
    // Takes the ground without the band, so scenery that lies only behind the legend is not drawn.
    drawScenery(picture, journey, ground);
    for (const EnemyJourney& enemy : journey.enemies()) {
        // A single point makes no line; such an enemy still gets its name and, if it died, its
        // cross.
        if (enemy.path.size() > 1) {
            picture.polyline(plan(enemy.path), EnemyLine);
        }
    }
    if (journey.playerPath().size() > 1) {
        picture.polyline(plan(journey.playerPath()), PlayerLine);
    }
    for (const PlayerHurt& hurt : journey.hurts()) {
        picture.circle(plan(hurt.position), hurtRadius(hurt.amount), HurtDot);
    }
    // A second pass over the enemies puts crosses and names on top of all paths and hurt dots.
    for (const EnemyJourney& enemy : journey.enemies()) {
        if (enemy.diedAt) {
            cross(picture, plan(*enemy.diedAt), DeathCrossArm, DeathMark);
        }
        if (!enemy.path.empty()) {
            // The name stands at the last kept position, for the living and the dead alike,
            // shifted clear of the cross.
            const PlanPoint end = plan(enemy.path.back());
            picture.label({end.x + DeathCrossArm + 0.2, end.z + 0.2}, shortName(enemy.name), Ink, 10.0);
        }
    }
    // The path is empty when no player was found; the enemies are then drawn without a start.
    if (!journey.playerPath().empty()) {
        const PlanPoint start = plan(journey.playerPath().front());
        picture.circle(start, StartRadius, StartRing);
        picture.label({start.x + StartRadius + 0.2, start.z - StartRadius - 0.3}, "start", PlayerPath);
    }
    drawLegend(picture, bounds, ground.maxZ, title);
    return picture;
}

}  // namespace salvo
