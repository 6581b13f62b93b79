/*
 * Builds a tween that carries an object along a polyline. makeTween records the points and their
 * running distances once, and every step hands both with the eased progress to pointAlong, which
 * finds the leg and blends within it. Changes to the waypoints, speed or orientToPath therefore do
 * not reach a tween already made.
 */
#include "kits/tween/PathMovement.h"

#include <algorithm>
#include <memory>

#include <fmt/format.h>

#include "engine/math/Quaternion.h"
#include "engine/scene/GameObject.h"
#include "kits/tween/Blend.h"

namespace salvo {

// distances runs parallel to points and starts at 0. Distances {0, 3, 7} with share 0.5 ask for
// 3.5, which is (3.5 - 3) / 4 = 0.125 of the way along the second leg.
PathPoint pointAlong(const std::vector<Vector3>& points, const std::vector<float>& distances, float share) {
    if (points.empty()) {
        return {};
    }
    const float total = distances.back();
    // A single point or coinciding points end here, so the code below can count on a leg 1.
    if (!(total > 0.f)) {
        return {points.front(), Vector3::zero()};
    }
    const float at = std::clamp(share, 0.f, 1.f) * total;
    // The first leg whose end lies at or beyond the distance; zero-length legs are passed over.
    std::size_t leg = 1;
    while (leg + 1 < points.size() && distances[leg] < at) {
        ++leg;
    }
    // The search can stop on a leg without length, which has no direction: with distances {0, 0,
    // 5} and share 0 it stops at leg 1, and this moves on to leg 2.
    while (leg + 1 < points.size() && distances[leg] == distances[leg - 1]) {
        ++leg;
    }
    const float length = distances[leg] - distances[leg - 1];
    const float t = length > 0.f ? std::clamp((at - distances[leg - 1]) / length, 0.f, 1.f) : 1.f;
    // At the end the last point is returned as it is, free of rounding in the blend.
    const Vector3 position = share >= 1.f ? points.back() : blend(points[leg - 1], points[leg], t);
    return {position, (points[leg] - points[leg - 1]).normalized()};
}

std::optional<Tween> PathMovement::makeTween() {
    auto points = std::make_shared<std::vector<Vector3>>();
    points->push_back(transform().localPosition());
    points->insert(points->end(), waypoints.begin(), waypoints.end());
    auto distances = std::make_shared<std::vector<float>>();
    distances->push_back(0.f);
    for (std::size_t i = 1; i < points->size(); ++i) {
        distances->push_back(distances->back() + Vector3::distance((*points)[i - 1], (*points)[i]));
    }
    if (waypoints.empty()) {
        reportError("the path has no waypoints; the object stays where it is");
    }

    Tween tween;
    tween.duration = duration;
    // A path of 10 units at speed 4 takes 2.5 seconds for one loop.
    if (speed > 0.f) {
        tween.duration = distances->back() / speed;
    } else if (speed < 0.f) {
        reportError(fmt::format("speed {} is below 0; using the duration", speed));
    }
    const ObjectRef target = object();
    const bool orient = orientToPath;
    tween.apply = [target, points, distances, orient](float progress) {
        const PathPoint point = pointAlong(*points, *distances, progress);
        Transform& transform = target->transform();
        transform.setLocalPosition(point.position);
        if (orient && point.direction != Vector3::zero()) {
            transform.setLocalRotation(Quaternion::lookRotation(point.direction));
        }
    };
    return tween;
}

}  // namespace salvo
