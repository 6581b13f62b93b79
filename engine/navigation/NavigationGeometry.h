#pragma once
// Marks a scene object as part of the level's navigation geometry: a box in the object's frame (size and
// center, turned and scaled with the object) that is either walkable, its top becoming floor for the
// agents, or an obstacle that is cut out of the floor with the agent radius kept clear around it.
//
// Only boxes that are live (enabled, on an active object) are part of the mesh. A box that goes live or
// stops being so once the mesh is made (its object activated, deactivated or destroyed, the component
// added, enabled, disabled or removed) has the navigation system make the mesh again at the start of the
// next frame: a door's or a barricade's footprint leaves the mesh when it opens. Moving a box, or changing
// its fields, does not: the mesh follows only what comes and goes.

#include <array>
#include <string>

#include "engine/math/Vector3.h"
#include "engine/scene/Behaviour.h"
#include "engine/scene/TypeBuilder.h"

namespace salvo {

class NavigationGeometry : public Behaviour {
  public:
    bool walkable = true;  // false: an obstacle
    Vector3 size{1.f, 1.f, 1.f};
    Vector3 center{0.f, 0.f, 0.f};

    // Corner i at bits (x, y, z) of i, in world space; see NavMeshInput::addBox.
    std::array<Vector3, 8> worldCorners() const;
    // Why the box cannot be used (a size that is not positive and finite, a transform that squashes it
    // flat), or empty.
    std::string problem() const;

    void onEnable() override;
    void onDisable() override;

    static void describe(TypeBuilder<NavigationGeometry>& type) {
        type.field("walkable", &NavigationGeometry::walkable)
            .field("size", &NavigationGeometry::size)
            .field("center", &NavigationGeometry::center);
    }

  private:
    void tellNavigation() const;
};

}  // namespace salvo
