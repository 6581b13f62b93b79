#pragma once
// Marks a scene object as part of the level's navigation geometry: a box in the object's frame (size and
// center, turned and scaled with the object) that is either walkable, its top becoming floor for the
// agents, or an obstacle that is cut out of the floor with the agent radius kept clear around it.

#include <array>
#include <string>

#include "engine/math/Vector3.h"
#include "engine/scene/Component.h"
#include "engine/scene/TypeBuilder.h"

namespace salvo {

class NavigationGeometry : public Component {
  public:
    bool walkable = true;  // false: an obstacle
    Vector3 size{1.f, 1.f, 1.f};
    Vector3 center{0.f, 0.f, 0.f};

    // Corner i at bits (x, y, z) of i, in world space; see NavMeshInput::addBox.
    std::array<Vector3, 8> worldCorners() const;
    // Why the box cannot be used (a size that is not positive and finite, a transform that squashes it
    // flat), or empty.
    std::string problem() const;

    static void describe(TypeBuilder<NavigationGeometry>& type) {
        type.field("walkable", &NavigationGeometry::walkable)
            .field("size", &NavigationGeometry::size)
            .field("center", &NavigationGeometry::center);
    }
};

}  // namespace salvo
