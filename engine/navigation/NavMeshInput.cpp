#include "engine/navigation/NavMeshInput.h"

#include <algorithm>

namespace salvo {

namespace {

// Bumped whenever the way input turns into a mesh changes, so old cache entries stop matching.
constexpr std::int64_t InputFormat = 1;

// The six faces as corner indices, each going round its face.
constexpr int Faces[6][4] = {
    {0, 2, 6, 4},  // low x
    {1, 5, 7, 3},  // high x
    {0, 4, 5, 1},  // low y
    {2, 3, 7, 6},  // high y
    {0, 1, 3, 2},  // low z
    {4, 6, 7, 5},  // high z
};

struct Point2 {
    float x;
    float z;
};

float cross(Point2 o, Point2 a, Point2 b) {
    return (a.x - o.x) * (b.z - o.z) - (a.z - o.z) * (b.x - o.x);
}

// Convex hull of the corners seen from above (monotone chain), without repeated points.
std::vector<Point2> hullFromAbove(const std::array<Vector3, 8>& corners) {
    std::vector<Point2> points;
    points.reserve(corners.size());
    for (const Vector3& c : corners) {
        points.push_back({c.x, c.z});
    }
    std::sort(points.begin(), points.end(),
              [](Point2 a, Point2 b) { return a.x < b.x || (a.x == b.x && a.z < b.z); });
    std::vector<Point2> hull(2 * points.size());
    std::size_t k = 0;
    for (const Point2 p : points) {
        while (k >= 2 && cross(hull[k - 2], hull[k - 1], p) <= 0.f) {
            --k;
        }
        hull[k++] = p;
    }
    for (std::size_t i = points.size() - 1, lower = k + 1; i-- > 0;) {
        while (k >= lower && cross(hull[k - 2], hull[k - 1], points[i]) <= 0.f) {
            --k;
        }
        hull[k++] = points[i];
    }
    hull.resize(k > 1 ? k - 1 : k);
    return hull;
}

}  // namespace

void NavMeshInput::addBox(const std::array<Vector3, 8>& corners, bool walkable) {
    const int base = vertexCount();
    Vector3 middle = Vector3::zero();
    for (const Vector3& c : corners) {
        vertices.insert(vertices.end(), {c.x, c.y, c.z});
        middle += c / 8.f;
    }
    for (const auto& face : Faces) {
        const Vector3 faceMiddle = (corners[face[0]] + corners[face[2]]) * 0.5f;
        const Vector3 outward = faceMiddle - middle;
        for (const auto& [b, c] : {std::pair{1, 2}, std::pair{2, 3}}) {
            int i0 = face[0];
            int i1 = face[b];
            int i2 = face[c];
            // Recast takes a triangle's normal as (v1 - v0) x (v2 - v0); it must point out of the box so a
            // top counts as floor and a bottom does not.
            const Vector3 normal = Vector3::cross(corners[i1] - corners[i0], corners[i2] - corners[i0]);
            if (Vector3::dot(normal, outward) < 0.f) {
                std::swap(i1, i2);
            }
            triangles.insert(triangles.end(), {base + i0, base + i1, base + i2});
            blocked.push_back(walkable ? 0 : 1);
        }
    }
    if (!walkable) {
        ObstacleFootprint footprint;
        footprint.minY = corners[0].y;
        footprint.maxY = corners[0].y;
        for (const Vector3& c : corners) {
            footprint.minY = std::min(footprint.minY, c.y);
            footprint.maxY = std::max(footprint.maxY, c.y);
        }
        for (const Point2 p : hullFromAbove(corners)) {
            footprint.outline.insert(footprint.outline.end(), {p.x, footprint.minY, p.z});
        }
        obstacles.push_back(std::move(footprint));
    }
}

bool NavMeshInput::hasWalkable() const {
    return std::find(blocked.begin(), blocked.end(), 0) != blocked.end();
}

std::uint64_t NavMeshInput::hash(const NavMeshBuildSettings& settings) const {
    StableHash h;
    h.add(InputFormat);
    settings.hashInto(h);
    h.add(static_cast<std::int64_t>(vertices.size()));
    for (const float v : vertices) {
        h.add(v);
    }
    h.add(static_cast<std::int64_t>(triangles.size()));
    for (const int t : triangles) {
        h.add(t);
    }
    h.addBytes(blocked.data(), blocked.size());
    h.add(static_cast<std::int64_t>(obstacles.size()));
    for (const ObstacleFootprint& o : obstacles) {
        h.add(o.minY).add(o.maxY).add(static_cast<std::int64_t>(o.outline.size()));
        for (const float v : o.outline) {
            h.add(v);
        }
    }
    return h.value();
}

}  // namespace salvo
