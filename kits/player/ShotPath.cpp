/*
 * Finds the nearest ray hit that doesn't belong to the shooter, by testing each hit's object
 * against the shooter's hierarchy.
 */
#include "kits/player/ShotPath.h"

#include "engine/physics/PhysicsSystem.h"
#include "engine/scene/GameObject.h"

namespace salvo {

bool isPartOf(const GameObject& object, const GameObject& root) {
    for (const GameObject* at = &object; at != nullptr;) {
        if (at == &root) {
            return true;
        }
        const ObjectRef parent = at->parent();
        at = parent.get();
    }
    return false;
}

std::optional<RaycastHit> firstHitBesides(PhysicsSystem& physics, Vector3 origin, Vector3 direction,
                                          float range, LayerMask mask, const GameObject& shooter) {
    std::optional<RaycastHit> best;
    // All hits are gathered because the nearest one may be the shooter's own: with the shooter at
    // 0.2 and others at 5 and 3, the one at 3 wins, whatever their order.
    for (const RaycastHit& hit : physics.raycastAll(origin, direction, range, mask)) {
        if (!hit.object || isPartOf(*hit.object, shooter)) {
            continue;
        }
        if (!best || hit.distance < best->distance) {
            best = hit;
        }
    }
    return best;
}

}  // namespace salvo
