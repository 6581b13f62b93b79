/*
 * Works out a navigation box's world corners, says why a box cannot be used, and tells the
 * navigation system when one comes or goes; gatherInput() asks problem() first and takes corners
 * only from boxes that pass.
 */
#include "engine/navigation/NavigationGeometry.h"

#include <cmath>

#include "engine/math/TransformMath.h"
#include "engine/navigation/NavMesh.h"
#include "engine/navigation/NavigationSystem.h"
#include "engine/scene/EngineContext.h"
#include "engine/scene/Transform.h"

namespace salvo {

std::array<Vector3, 8> NavigationGeometry::worldCorners() const {
    const Transform& t = transform();
    const TransformValues frame{t.position(), t.rotation(), t.lossyScale()};
    std::array<Vector3, 8> corners;
    for (int i = 0; i < 8; ++i) {
        const Vector3 sign{(i & 1) ? 0.5f : -0.5f, (i & 2) ? 0.5f : -0.5f, (i & 4) ? 0.5f : -0.5f};
        // Corner 5 (bits 0 and 2 set) gets sign (0.5, -0.5, 0.5): high x, low y, high z. The face
        // table in NavMeshInput.cpp relies on this order.
        corners[static_cast<std::size_t>(i)] = pointToWorld(frame, center + Vector3::scale(size, sign));
    }
    return corners;
}

std::string NavigationGeometry::problem() const {
    if (!isFinite(size) || !isFinite(center) || !(size.x > 0.f) || !(size.y > 0.f) || !(size.z > 0.f)) {
        return "its size must be positive and finite";
    }
    const Vector3 scale = transform().lossyScale();
    if (!isFinite(scale) || scale.x == 0.f || scale.y == 0.f || scale.z == 0.f) {
        return "its object's scale squashes it flat";
    }
    // Finite size and scale can still overflow when multiplied, so the results are checked too.
    for (const Vector3& corner : worldCorners()) {
        if (!isFinite(corner)) {
            return "its corners are not finite";
        }
    }
    return {};
}

void NavigationGeometry::onEnable() {
    tellNavigation();
}

void NavigationGeometry::onDisable() {
    tellNavigation();
}

void NavigationGeometry::tellNavigation() const {
    // Only sets a flag, so several changes before the next frame cost one rebuild.
    if (auto* navigation = engine().system<NavigationSystem>()) {
        navigation->geometryChanged();
    }
}

}  // namespace salvo
