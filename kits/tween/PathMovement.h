#pragma once
// Moves its object along a designer path: a vehicle driving through a scripted scene until a script pauses
// it ("Pause"; "Play" and "Restart" too). The path runs in straight lines from where the object stands when
// the movement is made (its first frame) through the waypoints, in its parent's space (local positions),
// at an even pace along the way: the ease shapes the pace over the whole path, not each leg.

#include <optional>

#include "engine/handle/List.h"
#include "engine/math/Vector3.h"
#include "kits/tween/TweenComponent.h"

namespace salvo {

class PathMovement : public TweenComponent {
  public:
    List<Vector3> waypoints;
    // Units per second along the path; above 0 it sets the time for the whole path (length / speed) and
    // duration is not used.
    float speed = 0.f;
    bool orientToPath = false;  // turns the object to face along the leg it is on

    PathMovement() {
        duration = 5.f;
        ease = "Linear";  // a vehicle keeps its pace
    }

    static void describe(TypeBuilder<PathMovement>& type) {
        describeCommon(type);
        type.field("waypoints", &PathMovement::waypoints)
            .field("speed", &PathMovement::speed)
            .field("orientToPath", &PathMovement::orientToPath);
    }

  protected:
    std::optional<Tween> makeTween() override;
};

// A point at a share of a polyline's length (0 = first point, 1 = last) and the direction of its leg.
struct PathPoint {
    Vector3 position;
    Vector3 direction;  // unit, or zero on a path without length
};
PathPoint pointAlong(const std::vector<Vector3>& points, const std::vector<float>& distances, float share);

}  // namespace salvo
